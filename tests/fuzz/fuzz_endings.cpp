// The endings rule on any words: an ending that is not normal keeps words that came from its input and
// charges sides as the rule allows; and the game scan's endings, split into two ranges at a line start
// the input picks, are those of one reader whenever the merge is exact.
#include "headtohead/endings.h"
#include "headtohead/gamescan.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace headtohead;

namespace {

void check(bool ok)
{
    if (!ok) std::abort();
}

bool within(std::string_view part, std::string_view whole)
{
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3) return 0;
    // The rule: the first byte picks the result and cuts the rest into the three texts.
    const auto *text = reinterpret_cast<const char *>(data + 3);
    const size_t n = size - 3;
    const size_t a = n ? data[1] % (n + 1) : 0;
    const size_t b = a + (n - a ? data[2] % (n - a + 1) : 0);
    const std::string_view termination(text, a), details(text + a, b - a), comment(text + b, n - b);
    const Result result = Result(data[0] % 5);
    const Ending ending = classifyEnding(GameEnd{termination, bool(data[0] & 8), details, comment, result});
    if (!ending.normal()) {
        check(!ending.words.empty());
        check(within(ending.words, termination) || within(ending.words, details) || within(ending.words, comment));
    }
    const bool adjudicated = ending.white == EndingColumn::AdjudicatedWin ||
                             ending.white == EndingColumn::AdjudicatedLoss ||
                             ending.white == EndingColumn::AdjudicatedDraw;
    if (adjudicated) check(result == Result::WhiteWins || result == Result::BlackWins || result == Result::Draw);
    if (ending.white == EndingColumn::AdjudicatedDraw) check(ending.black == EndingColumn::AdjudicatedDraw);

    // The scan: the whole input as a PGN, cut at the line start after the byte the first two pick.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Tally one = finished(scanRange(bytes, 4096));
    qsizetype cut = qsizetype((size_t(data[0]) << 8 | data[1]) % size);
    while (cut < bytes.size() && cut > 0 && bytes[cut - 1] != '\n') ++cut;
    RangeResult first = scanRange(QByteArrayView(bytes.constData(), cut), 1 + data[2] % 64, true);
    RangeResult second =
        scanRange(QByteArrayView(bytes.constData() + cut, bytes.size() - cut), 1 + data[2] % 64, false);
    std::vector<RangeResult *> parts{&first, &second};
    RangeResult whole = mergedInOrder(parts, 1);
    if (!whole.exact) return 0;
    const Tally two = finished(std::move(whole));
    std::vector<int> map;
    for (const QByteArray &name : two.rawNames()) map.push_back(int(one.rawNames().indexOf(name)));
    check(one.endings.same(two.endings, map));
    return 0;
}
