// The head-to-head window's "Elo over time" tab: the chart of each ticked engine's Elo over the PGN's
// history of rankings, the list of engines to tick beside it, and the button that forgets the history.
#pragma once

#include "headtohead/h2hhistorymodel.h"

#include <QWidget>

#include <functional>
#include <memory>

class Dialogs;
class QLabel;
class QListView;
class QPushButton;
namespace history {
class Store;
}

// The chart: x the games in the PGN, y the Elo; the time of a snapshot in the tooltip.
class HistoryChart : public QWidget {
    Q_OBJECT

public:
    explicit HistoryChart(headtohead::HistoryModel *model, QWidget *parent);
    QSize sizeHint() const override { return {560, 360}; }
    QSize minimumSizeHint() const override { return {240, 160}; }
    // The row whose interval is drawn as a band; -1 for none.
    void setBandRow(int row);
    const headtohead::HistoryPicture &picture() const { return shown; }
    // Paints `picture` in `area`, the same on the screen and in the image.
    static void paint(QPainter &painter, const headtohead::HistoryPicture &picture, const QRect &area);

public slots:
    // The model's history or ticks changed.
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    headtohead::HistoryModel *model;
    headtohead::HistoryPicture shown;
    int bandRow = -1;
};

class HeadToHeadHistoryTab : public QWidget {
    Q_OBJECT

public:
    // `store` holds the histories; `dialogs` asks before a clear.
    HeadToHeadHistoryTab(history::Store *store, std::function<Dialogs &()> dialogs, QWidget *parent);

    // The history of `pgn` shown (read first when it is not), the crosstable's engines in order for the
    // default ticks.
    void setSource(const QString &pgn, const QStringList &crosstable);
    void retranslate();
    // Asks, then forgets the history of the PGN shown.
    void clearHistory();

    headtohead::HistoryModel *model() const { return historyModel; }

    HistoryChart *h2h_history = nullptr;
    QListView *h2h_history_list = nullptr;
    QPushButton *h2h_history_clear = nullptr;
    QLabel *lbl_history = nullptr;

signals:
    // Something for the window's status: a history set aside, a write that failed.
    void status(const QString &text);

private:
    void take(const QString &key);
    void describe();

    history::Store *store;
    std::function<Dialogs &()> dialogs;
    headtohead::HistoryModel *historyModel = nullptr;
    QString pgn;
    QString key;
    QStringList crosstable;
};
