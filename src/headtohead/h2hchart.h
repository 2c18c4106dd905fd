// The Elo chart of the head-to-head window: one row per ranked engine, its Elo as a point and its 95 %
// interval as a bar, names on the left and an Elo axis above and below. It asks for the height its rows
// need, so inside a scroll area it scrolls when they do not fit.
#pragma once

#include "headtohead/h2htable.h"

#include <QList>
#include <QWidget>

class QPainter;

class HeadToHeadChart : public QWidget {
    Q_OBJECT

public:
    static constexpr int ROW_HEIGHT = 18;
    static constexpr int AXIS_HEIGHT = 24;
    static constexpr int MARGIN = 8;

    explicit HeadToHeadChart(QWidget *parent = nullptr);

    void setBars(const QList<headtohead::ChartBar> &bars);
    const QList<headtohead::ChartBar> &bars() const { return chartBars; }
    // The height that shows every row.
    int contentHeight() const;
    QSize sizeHint() const override;
    // Paints `bars` as a chart filling `area`, only the rows that `dirty` touches, with the painter's
    // font: the widget's paint and the image export, which runs on a worker thread.
    static void paint(QPainter &painter, const QList<headtohead::ChartBar> &bars, const QRect &area,
                      const QRect &dirty);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QList<headtohead::ChartBar> chartBars;
};
