// The pictographs a screen reader would read aloud by their Unicode names ("black chess pawn").
#include "common/pictographs.h"

namespace pictographs {

namespace {

bool isArrow(char32_t c)
{
    return (c >= 0x2190 && c <= 0x21FF) || (c >= 0x27F0 && c <= 0x27FF) || (c >= 0x2900 && c <= 0x297F) ||
           (c >= 0x2B00 && c <= 0x2BFF) || (c >= 0x1F800 && c <= 0x1F8FF);
}

// What dresses a pictograph without being one: it goes with the pictograph it follows.
bool isDressing(char32_t c)
{
    return c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x20E3 || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F);
}

bool isPictograph(char32_t c) { return QChar::category(c) == QChar::Symbol_Other || isArrow(c); }

} // namespace

QString withoutPictographs(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool afterPictograph = false;
    for (qsizetype i = 0; i < text.size();) {
        char32_t c = text.at(i).unicode();
        qsizetype length = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            length = 2;
        }
        if (isPictograph(c) || (afterPictograph && isDressing(c))) {
            afterPictograph = true;
        } else if (afterPictograph && QChar::isSpace(c)) {
            // The blanks that set the pictograph off from the words go with it.
        } else {
            afterPictograph = false;
            out += text.mid(i, length);
        }
        i += length;
    }
    return out.trimmed();
}

} // namespace pictographs
