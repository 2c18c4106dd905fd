// The Elo chart of the head-to-head window: a title, a legend, one row per ranked engine (its Elo as a
// point, its 95 % interval as a bar, its previous Elo as a faint mark), names on the left and an Elo axis
// above and below with its label. It asks for the height its rows need, so inside a scroll area it scrolls
// when they do not fit; beyond MAX_HEIGHT it shows the first engines that fit and says so.
#pragma once

#include "headtohead/h2htable.h"

#include <QList>
#include <QWidget>

class QIODevice;
class QImage;
class QPainter;

class HeadToHeadChart : public QWidget {
    Q_OBJECT

public:
    static constexpr int ROW_HEIGHT = 18;
    static constexpr int AXIS_HEIGHT = 24;
    static constexpr int MARGIN = 8;
    static constexpr int TITLE_HEIGHT = 40;  // the title and the legend
    static constexpr int LABEL_HEIGHT = 18;  // the axis label below the lower axis
    static constexpr int MAX_HEIGHT = 16384; // the tallest image a chart (and its PNG) may be
    static constexpr int ROWS_TOP = MARGIN + TITLE_HEIGHT + AXIS_HEIGHT; // where the first row begins

    explicit HeadToHeadChart(QWidget *parent = nullptr);

    void setBars(const QList<headtohead::ChartBar> &bars);
    const QList<headtohead::ChartBar> &bars() const { return chartBars; }
    void setTitle(const QString &title);
    QString title() const { return chartTitle; }
    // The rows drawn: all of them, or as many as MAX_HEIGHT holds.
    int shownBars() const { return shownOf(chartBars); }
    static int shownOf(const QList<headtohead::ChartBar> &bars);
    static int barsThatFit();
    // The height that shows every row.
    int contentHeight() const;
    QSize sizeHint() const override;
    // Paints `bars` under `title` as a chart filling `area`, only the rows that `dirty` touches, with the painter's
    // font: the widget's paint and the image export, which runs on a worker thread.
    static void paint(QPainter &painter, const QList<headtohead::ChartBar> &bars, const QString &title,
                      const QRect &area, const QRect &dirty);
    // Encodes `image` as PNG and writes it to `out` whole: null, the encoder's reason when it cannot encode
    // the image, or the device's own reason when a write fails (a full disk, a file-size limit). Safe on a
    // worker thread.
    static QString writePng(const QImage &image, QIODevice &out);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QList<headtohead::ChartBar> chartBars;
    QString chartTitle;
};
