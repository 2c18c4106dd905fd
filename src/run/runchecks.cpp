// The order of Calculate's input checks.
#include "run/runchecks.h"

#include "common/paths.h"

#include <QSet>
#include <QStringList>

#include <utility>

namespace runchecks {

Failure firstFailure(const Inputs &inputs)
{
    // An empty path is caught before the file test, which would otherwise report it as
    // ElskoNotFound with no path to show.
    if (inputs.elsko.isEmpty()) return Failure::ElskoMissing;
    if (!paths::isRegularFile(inputs.elsko)) return Failure::ElskoNotFound;
    if (!paths::isRegularFile(inputs.pgn)) return Failure::PgnMissing;
    // A forgotten Elo would otherwise give a run on the calculator's own scale, reported as done.
    if (!inputs.tickedWithoutAnchor.isEmpty()) return Failure::TickedWithoutAnchor;
    // Zero anchors pass, since a run without any is allowed; only a lone one is refused.
    if (inputs.activeAnchors == 1) return Failure::TooFewAnchors;
    return Failure::None;
}

OutputClash outputClash(const QString &result, const QString &csv, const QString &pgn, const QString &elsko,
                        const QString &anchorsTmp)
{
    const std::pair<Clash, const QString *> inputs[] = {
        {Clash::Pgn, &pgn}, {Clash::Elsko, &elsko}, {Clash::AnchorsTmp, &anchorsTmp}};
    for (const QString *output : {&result, &csv}) {
        // The outputs form the outer loop, so a result path that names the anchors file is
        // reported before a CSV that names the PGN.
        for (const auto &[kind, input] : inputs) {
            if (paths::sameFile(*output, *input)) return OutputClash{kind, *output, *input};
        }
    }
    return OutputClash{};
}

QStringList ignoredAnchors(const AnchorList &anchors, const QList<ResultRecord> &records, const QString &text)
{
    if (anchors.isEmpty()) return {};
    QSet<QString> ranked;
    for (const ResultRecord &record : records) ranked.insert(record.name);
    // A calculator that marks no line says nothing more than the ranking does.
    const QSet<QString> marked = ratingtext::notes(text).anchors;
    QStringList ignored;
    for (const Anchor &anchor : anchors) {
        // A name given on two rows is listed once, at its first row.
        if (ignored.contains(anchor.name)) continue;
        // With anchors A, B, C, a ranking of A and B and only A marked, B and C are ignored; with
        // no marks at all, only C is.
        const bool tookEffect = ranked.contains(anchor.name) && (marked.isEmpty() || marked.contains(anchor.name));
        if (!tookEffect) ignored.append(anchor.name);
    }
    return ignored;
}

QString rowNumbers(const QList<int> &rows)
{
    QStringList texts;
    // The width is a minimum: 7 gives "07", 123 stays "123".
    for (const int row : rows) texts << QStringLiteral("%1").arg(row, 2, 10, QLatin1Char('0'));
    return texts.join(QStringLiteral(", "));
}

} // namespace runchecks
