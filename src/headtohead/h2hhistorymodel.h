// The engines of a PGN's history of rankings as a list to tick, and the lines the "Elo over time" chart
// draws from it: each ticked engine's Elo over the snapshots, the current engine's interval as a band.
#pragma once

#include "history/rankinghistory.h"

#include <QAbstractListModel>
#include <QColor>
#include <QDateTime>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace headtohead {

// What the chart paints: plain values, so that a worker can paint it for the image.
struct HistoryPicture {
    struct Point {
        double games = 0;
        double elo = 0;
        double ci95 = -1; // below 0 when none
    };
    struct Line {
        QString name;
        QColor colour;
        std::vector<Point> points;
        bool band = false; // the current engine: its interval drawn around it
    };
    std::vector<Line> lines;
    std::vector<double> snapshotGames; // of every snapshot, in order
    QString xLabel;
    bool empty() const { return lines.empty(); }
};

class HistoryModel : public QAbstractListModel {
    Q_OBJECT

public:
    // Engines ticked by default: the first of the crosstable.
    static constexpr int SHOWN_BY_DEFAULT = 10;

    explicit HistoryModel(QObject *parent = nullptr);

    // The history shown, the crosstable's engines in its order for the default ticks. A history of another
    // PGN, or one whose engines were all unticked by a clear, starts again from the default ticks; else the
    // engines ticked stay ticked.
    void setHistory(std::shared_ptr<const history::History> history, const QStringList &crosstable);
    std::shared_ptr<const history::History> history() const { return shown; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The rows' engine names, in order.
    QStringList engines() const;
    bool ticked(int row) const { return row >= 0 && row < int(rows.size()) && rows[size_t(row)].ticked; }
    void setTicked(int row, bool on);
    int tickedCount() const;
    int snapshotCount() const;
    // The lines of the ticked engines, the one of `bandRow` with its interval.
    HistoryPicture picture(int bandRow) const;
    // The snapshot nearest to `games` on the x axis; -1 when there is none.
    int nearestSnapshot(double games) const;
    const history::Snapshot *snapshot(int i) const;

    // The CSV of the ticked engines ("snapshot,time,games,engine,elo,ci95"), one record per engine and
    // snapshot, from a copy of what is shown now, for a worker.
    std::function<QString(QIODevice &, const std::atomic<bool> &)> csvWriter() const;

signals:
    // The ticks changed.
    void tickedChanged();

private:
    struct Row {
        int engine = 0; // in the history's list
        bool ticked = false;
        std::vector<HistoryPicture::Point> points;
    };
    std::shared_ptr<const history::History> shown;
    std::vector<Row> rows;
};

} // namespace headtohead
