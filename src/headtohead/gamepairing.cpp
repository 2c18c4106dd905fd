// The pairing of games by their engines, round and FEN.
#include "headtohead/gamepairing.h"

#include "common/byteshash.h"

#include <algorithm>
#include <unordered_map>

namespace headtohead {

quint64 keyHash(std::string_view bytes)
{
    const quint64 h = byteshash::of(bytes.data(), bytes.size());
    return h != 0 ? h : 1;
}

std::string_view roundOf(std::string_view value)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    while (!value.empty() && blank(value.front())) value.remove_prefix(1);
    while (!value.empty() && blank(value.back())) value.remove_suffix(1);
    // The PGN's "unknown" and "not applicable" rounds tell no pair apart.
    if (value == "?" || value == "-") return {};
    const size_t dot = value.rfind('.');
    if (dot != std::string_view::npos && dot > 0) value = value.substr(0, dot);
    return value;
}

namespace {

struct Key {
    quint64 engines;
    quint64 round;
    quint64 fen;
    bool operator==(const Key &o) const { return engines == o.engines && round == o.round && fen == o.fen; }
};

struct KeyHasher {
    size_t operator()(const Key &k) const
    {
        quint64 h = k.engines * 0x9E3779B97F4A7C15ull;
        h = (h ^ k.round) * 0xFF51AFD7ED558CCDull;
        h = (h ^ (h >> 29) ^ k.fen) * 0xC4CEB9FE1A85EC53ull;
        return size_t(h ^ (h >> 32));
    }
};

} // namespace

Pairing pairRecords(const OpeningGame *games, size_t count) { return pairRecords({RecordSpan{games, count}}); }

Pairing pairRecords(const std::vector<RecordSpan> &spans)
{
    Pairing out;
    size_t count = 0;
    for (const RecordSpan &span : spans) count += span.count;
    // First each game's group, and how many games each group holds.
    std::vector<quint32> group(count);
    std::vector<quint32> groupSize;
    std::unordered_map<Key, quint32, KeyHasher> groupOf;
    groupOf.reserve(count);
    size_t i = 0;
    for (const RecordSpan &span : spans) {
        for (const OpeningGame *game = span.games, *end = span.games + span.count; game != end; ++game, ++i) {
            const quint64 engines = quint64(quint32(std::min(game->white, game->black))) << 32 |
                                    quint32(std::max(game->white, game->black));
            // A game without a FEN tag keys apart from every FEN, whatever its start's hash.
            const Key key{engines | (game->hasFen ? quint64(1) << 31 : 0), game->round,
                          game->hasFen ? game->opening : 0};
            const auto [it, added] = groupOf.try_emplace(key, quint32(groupSize.size()));
            if (added) groupSize.push_back(0);
            ++groupSize[it->second];
            group[i] = it->second;
        }
    }
    // Then each game against the unpaired game before it in its group. With two games in a group that one
    // is the nearest earlier unpaired game of the key; with more, the order of the file pairs them. The
    // waiting game's colours are kept beside its place, the records being read in one pass.
    struct Pending {
        size_t place;
        int white;
        int black;
    };
    constexpr size_t NONE = size_t(-1);
    std::vector<Pending> pending(groupSize.size(), Pending{NONE, -1, -1});
    i = 0;
    for (const RecordSpan &span : spans) {
        for (const OpeningGame *game = span.games, *end = span.games + span.count; game != end; ++game, ++i) {
            Pending &before = pending[group[i]];
            if (before.place != NONE && before.white == game->black && before.black == game->white) {
                out.pairs.push_back(PairedGames{before.place, i, groupSize[group[i]] > 2});
                before.place = NONE;
                continue;
            }
            if (before.place != NONE) ++out.unpaired;
            before = Pending{i, game->white, game->black};
        }
    }
    for (const Pending &before : pending)
        if (before.place != NONE) ++out.unpaired;
    return out;
}

} // namespace headtohead
