#include "i18n/catalogue.h"

#include <QHash>

#include <atomic>
#include <utility>
#include <vector>

namespace i18n {

Arg::Arg(const char *n, const QString &t) : name(QString::fromLatin1(n)), text(t) {}
Arg::Arg(const char *n, const char *t) : name(QString::fromLatin1(n)), text(QString::fromUtf8(t)) {}
Arg::Arg(const char *n, qint64 v) : name(QString::fromLatin1(n)), text(QString::number(v)) {}
Arg::Arg(const char *n, int v) : name(QString::fromLatin1(n)), text(QString::number(v)) {}

namespace {

using Table = std::vector<std::pair<const char *, const char *>>;

// LANGS: one table per language, every table with the same keys in the same order.
const Table &frenchTable()
{
    static const Table table = {
    };
    return table;
}
const Table &englishTable()
{
    static const Table table = {
    };
    return table;
}
const Table &spanishTable()
{
    static const Table table = {
    };
    return table;
}
const Table &dutchTable()
{
    static const Table table = {
    };
    return table;
}
const Table &germanTable()
{
    static const Table table = {
    };
    return table;
}

struct Language {
    QStringList keys;
    QHash<QString, QString> texts;
};

const QList<Language> &catalogue()
{
    static const QList<Language> langs = [] {
        QList<Language> all;
        for (const Table *table : {&frenchTable(), &englishTable(), &spanishTable(), &dutchTable(), &germanTable()}) {
            Language lang;
            for (const auto &[key, text] : *table) {
                lang.keys.append(QString::fromLatin1(key));
                lang.texts.insert(QString::fromLatin1(key), QString::fromUtf8(text));
            }
            all.append(lang);
        }
        return all;
    }();
    return langs;
}

// The current language as an index into languages(); -1 for a code the catalogue lacks. An atomic int,
// so the worker thread reads the previous or the new language whole.
std::atomic<int> currentIndex{0};
QString unknownCode;  // only read by currentLanguage() when the index is -1; written on the GUI thread

QString substitute(const QString &text, std::initializer_list<Arg> values)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'{') {
            const qsizetype close = text.indexOf(u'}', i + 1);
            if (close > i) {
                const QStringView name = QStringView(text).mid(i + 1, close - i - 1);
                const Arg *match = nullptr;
                for (const Arg &value : values) {
                    if (value.name == name) {
                        match = &value;
                        break;
                    }
                }
                if (match) {
                    out.append(match->text);
                    i = close + 1;
                    continue;
                }
            }
        }
        out.append(c);
        ++i;
    }
    return out;
}

} // namespace

const QStringList &languages()
{
    static const QStringList codes = {"fr", "en", "es", "nl", "de"};
    return codes;
}

QString currentLanguage()
{
    const int i = currentIndex.load(std::memory_order_acquire);
    return i >= 0 ? languages().at(i) : unknownCode;
}

void setCurrentLanguage(const QString &code)
{
    const int i = int(languages().indexOf(code));
    if (i < 0) unknownCode = code;
    currentIndex.store(i, std::memory_order_release);
}

QString tr(const QString &key, std::initializer_list<Arg> values)
{
    const QList<Language> &langs = catalogue();
    const int i = currentIndex.load(std::memory_order_acquire);
    const Language &french = langs.at(0);
    const Language &table = i >= 0 ? langs.at(i) : french;
    QString text;
    if (const auto it = table.texts.constFind(key); it != table.texts.constEnd()) {
        text = *it;
    } else if (const auto fr = french.texts.constFind(key); fr != french.texts.constEnd()) {
        text = *fr;
    } else {
        text = key;
    }
    if (values.size() == 0) return text;
    return substitute(text, values);
}

QStringList keys(const QString &code)
{
    const int i = int(languages().indexOf(code));
    return i >= 0 ? catalogue().at(i).keys : QStringList();
}

QString rawText(const QString &code, const QString &key)
{
    const int i = int(languages().indexOf(code));
    if (i < 0) return QString();
    return catalogue().at(i).texts.value(key);
}

} // namespace i18n
