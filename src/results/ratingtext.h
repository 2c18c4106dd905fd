// The rating text Elsko writes: its ranking lines as result records, and the ± error estimate.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

struct ResultRecord {
    qint64 rank = 0;
    QString name;
    double elo = 0.0;
    double pts = 0.0;
    qint64 played = 0;
    qint64 pct = 0;
    bool operator==(const ResultRecord &o) const
    {
        return rank == o.rank && name == o.name && elo == o.elo && pts == o.pts && played == o.played && pct == o.pct;
    }
};

namespace ratingtext {

// Records of every ranking line of `text` (already decoded, LF line ends), in file order.
QList<ResultRecord> parse(const QString &text);

// What a rating text tells of its ranking beyond the lines: the engines whose Elo it held fixed (ranking lines
// ending with "(anchor)", as the bundled calculator marks them) and White's advantage in Elo that it was
// computed with (a line "White advantage: +12.3 Elo"); none said, none taken.
struct Notes {
    QSet<QString> anchors;
    std::optional<double> whiteAdvantage;
};
Notes notes(const QString &text);

// σ = 400·√(p·(1−p)/played) with p = pts/played; nothing when played ≤ 0 or p is not strictly in (0, 1).
std::optional<double> computeError(double pts, qint64 played);

} // namespace ratingtext
