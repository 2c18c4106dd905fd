// The "Elo over time" tab: its chart, its list of engines and the clearing of the history.
#include "headtohead/h2hhistorytab.h"

#include "common/paths.h"
#include "common/pictographs.h"
#include "history/historystore.h"
#include "i18n/catalogue.h"
#include "ui/dialogs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor kBackground(0x0f, 0x0e, 0x0c);
const QColor kGrid(0x2a, 0x26, 0x18);
const QColor kText(0x7a, 0x70, 0x50);
constexpr int kLeft = 56;
constexpr int kRight = 120; // the names at the lines' ends
constexpr int kTop = 12;
// Room for two rows of text under the plot: the figures from 2 to 18 pixels below it, the axis
// label from 18 to 34.
constexpr int kBottom = 36;

// Round steps (1, 2 or 5 times a power of ten) that cut `span` into about `parts`.
double niceStep(double span, int parts)
{
    // Written as a negation so that NaN ends here too; log10 below needs a positive number.
    if (!(span > 0)) return 1.0;
    const double raw = span / parts;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / power;
    // A span of 230 in 5 parts: raw is 46, power 10, f 4.6, so the step is 50. Rounding up keeps
    // the parts at or below the number asked for.
    return (f <= 1 ? 1 : f <= 2 ? 2 : f <= 5 ? 5 : 10) * power;
}

// The plot's rectangle and the ranges of games and Elo it covers. at() turns values into pixels,
// and gamesAt() turns a pixel's x back into games for the tooltip.
struct Frame {
    QRectF plot;
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    QPointF at(double games, double elo) const
    {
        // A range without width puts the point in the middle instead of dividing by zero.
        const double fx = x1 > x0 ? (games - x0) / (x1 - x0) : 0.5;
        const double fy = y1 > y0 ? (elo - y0) / (y1 - y0) : 0.5;
        // Pixel y grows downwards, so Elo is measured up from the bottom edge.
        return {plot.left() + fx * plot.width(), plot.bottom() - fy * plot.height()};
    }
    double gamesAt(double x) const { return x0 + (x - plot.left()) / std::max(1.0, plot.width()) * (x1 - x0); }
};

// Depends on the picture and the area alone, so the painting and the tooltip get the same frame
// when given the same two.
Frame frameOf(const headtohead::HistoryPicture &picture, const QRect &area)
{
    Frame f;
    // At least 10 pixels each way, so that a tiny widget doesn't turn the plot inside out.
    f.plot = QRectF(area.left() + kLeft, area.top() + kTop, std::max(10, area.width() - kLeft - kRight),
                    std::max(10, area.height() - kTop - kBottom));
    double xlo = INFINITY, xhi = -INFINITY, ylo = INFINITY, yhi = -INFINITY;
    // The x range comes from the snapshots, not from the ticked lines, so ticking an engine
    // doesn't move the games axis.
    for (double g : picture.snapshotGames) {
        xlo = std::min(xlo, g);
        xhi = std::max(xhi, g);
    }
    // The lines fix the scale: the band of the first few games, wide, would squash them flat.
    for (const auto &line : picture.lines)
        for (const auto &p : line.points) {
            ylo = std::min(ylo, p.elo);
            yhi = std::max(yhi, p.elo);
        }
    // The bounds are still infinite when there was nothing to measure: 0 to 1 stands in.
    if (!std::isfinite(xlo)) xlo = 0, xhi = 1;
    if (!std::isfinite(ylo)) ylo = 0, yhi = 1;
    // A single snapshot at 500 games gets the range 499 to 501, which puts its points in the
    // middle.
    if (xhi <= xlo) xlo -= 1, xhi += 1;
    // At least 10 Elo are shown, so that tiny changes don't look like big swings: 1500 to 1504
    // becomes 1497 to 1507, and the padding below makes it 1496.5 to 1507.5.
    if (yhi - ylo < 10) {
        const double mid = (yhi + ylo) / 2;
        ylo = mid - 5, yhi = mid + 5;
    }
    const double pad = (yhi - ylo) * 0.05;
    f.x0 = xlo, f.x1 = xhi, f.y0 = ylo - pad, f.y1 = yhi + pad;
    return f;
}

} // namespace

HistoryChart::HistoryChart(headtohead::HistoryModel *model, QWidget *parent)
    : QWidget(parent)
    , model(model)
{
    setObjectName(QStringLiteral("h2h_history"));
    // paint() fills the whole area first, so Qt needn't clear the widget before it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(model, &headtohead::HistoryModel::tickedChanged, this, &HistoryChart::refresh);
    connect(model, &QAbstractItemModel::modelReset, this, &HistoryChart::refresh);
}

// The row whose interval is drawn as a band, -1 for none.
void HistoryChart::setBandRow(int row)
{
    if (row == bandRow) return;
    bandRow = row;
    refresh();
}

// Takes a new picture from the model. Repaints and tooltips use this copy, so whatever changes the
// lines, the band or the axis label has to come through here.
void HistoryChart::refresh()
{
    shown = model->picture(bandRow);
    update();
}

void HistoryChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, shown, rect());
}

// Draws from its arguments and not from the widget's state, from back to front: background, grid,
// band, lines with their names.
void HistoryChart::paint(QPainter &painter, const headtohead::HistoryPicture &picture, const QRect &area)
{
    painter.fillRect(area, kBackground);
    // With no engine ticked only the background is drawn, without a grid.
    if (picture.empty()) return;
    const Frame f = frameOf(picture, area);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QFont font = painter.font();
    // pointSizeF() is -1 for a font sized in pixels; the lower bound then gives 6 points.
    font.setPointSizeF(std::max(6.0, font.pointSizeF() * 0.85));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // The grid and its figures.
    const double xs = niceStep(f.x1 - f.x0, 6), ys = niceStep(f.y1 - f.y0, 5);
    painter.setPen(kGrid);
    // Starts at the first multiple of the step inside the range: from 1496.5 to 1507.5 the step is
    // 5, and the lines fall on 1500 and 1505.
    for (double y = std::ceil(f.y0 / ys) * ys; y <= f.y1; y += ys) {
        const QPointF p = f.at(f.x0, y);
        painter.setPen(kGrid);
        painter.drawLine(QPointF(f.plot.left(), p.y()), QPointF(f.plot.right(), p.y()));
        painter.setPen(kText);
        // The figures end 6 pixels short of the plot's left edge.
        painter.drawText(QRectF(area.left(), p.y() - 8, kLeft - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                         QLocale::c().toString(y, 'f', 0));
    }
    for (double x = std::ceil(f.x0 / xs) * xs; x <= f.x1; x += xs) {
        const QPointF p = f.at(x, f.y0);
        painter.setPen(kGrid);
        painter.drawLine(QPointF(p.x(), f.plot.top()), QPointF(p.x(), f.plot.bottom()));
        painter.setPen(kText);
        painter.drawText(QRectF(p.x() - 40, f.plot.bottom() + 2, 80, 16), Qt::AlignHCenter | Qt::AlignTop,
                         QLocale::c().toString(x, 'f', 0));
    }
    painter.drawText(QRectF(f.plot.left(), f.plot.bottom() + 18, f.plot.width(), 16), Qt::AlignHCenter, picture.xLabel);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The band under the lines.
    for (const auto &line : picture.lines) {
        if (!line.band) continue;
        // One closed outline: forward along the upper ends, then back along the lower ones. An Elo
        // of 1500 with an interval of 20 adds 1520 above and 1480 below.
        QPainterPath band;
        std::vector<QPointF> lower;
        bool any = false;
        for (const auto &p : line.points) {
            // Points without an interval are left out, so the band runs straight across the gap
            // they leave.
            if (p.ci95 < 0) continue;
            const QPointF top = f.at(p.games, p.elo + p.ci95);
            if (!any)
                band.moveTo(top);
            else
                band.lineTo(top);
            any = true;
            lower.push_back(f.at(p.games, p.elo - p.ci95));
        }
        for (auto it = lower.rbegin(); it != lower.rend(); ++it) band.lineTo(*it);
        if (!any) continue;
        band.closeSubpath();
        QColor fill = line.colour;
        fill.setAlpha(60);
        // The scale ignores the intervals, so the band can reach past the plot and has to be
        // clipped. The restore lifts the clip again, or it would cut off the names to the right of
        // the plot.
        painter.save();
        painter.setClipRect(f.plot);
        painter.fillPath(band, fill);
        painter.restore();
    }
    // Unsmoothed: smoothing even ten lines of a thousand points costs five times the rest of the chart.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const auto &line : picture.lines) {
        if (line.points.empty()) continue;
        // The first point is kept whatever its place, so front() and back() below are valid. Later
        // ones are measured against the last point kept, not the last one read, so small steps add
        // up until one is drawn.
        QPolygonF polygon;
        polygon.reserve(qsizetype(line.points.size()));
        for (const auto &p : line.points) {
            const QPointF point = f.at(p.games, p.elo);
            // Points closer than a pixel to the last drawn add nothing to the line.
            if (!polygon.isEmpty() && std::abs(point.x() - polygon.back().x()) < 0.5 &&
                std::abs(point.y() - polygon.back().y()) < 0.5)
                continue;
            polygon << point;
        }
        QPen pen(line.colour, line.band ? 2.5 : 1.5);
        // In pixels, which the raster engine draws without stroking a path.
        pen.setCosmetic(true);
        painter.setPen(pen);
        // A single point makes no line, so it is drawn as a small circle.
        if (polygon.size() == 1)
            painter.drawEllipse(polygon.front(), 2.5, 2.5);
        else
            painter.drawPolyline(polygon);
        // The name starts 4 pixels after the line's end, lowered by half the ascent to centre it
        // on the line. At most 112 pixels wide, it ends within the 120 of the right margin even
        // when the line reaches the plot's edge.
        painter.drawText(QPointF(polygon.back().x() + 4, polygon.back().y() + metrics.ascent() / 2.0),
                         metrics.elidedText(line.name, Qt::ElideRight, kRight - 8));
    }
}

bool HistoryChart::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const Frame f = frameOf(shown, rect());
        // The pointer needn't be on a line: its x alone picks the nearest snapshot, in the margins
        // too. An empty chart gives -1, for which snapshot() returns null and the tooltip is
        // hidden.
        const int i = shown.empty() ? -1 : model->nearestSnapshot(f.gamesAt(help->pos().x()));
        if (const history::Snapshot *s = model->snapshot(i))
            QToolTip::showText(
                help->globalPos(),
                i18n::tr("tip_h2h_history", {{"games", s->games},
                                             {"time", QLocale::c().toString(s->time.toLocalTime(),
                                                                            QStringLiteral("yyyy-MM-dd HH:mm:ss"))}}),
                this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// `dialogs` is kept as a function and called only when a question has to be asked. The model is
// made before the body runs, as the chart and the list are both built on it.
HeadToHeadHistoryTab::HeadToHeadHistoryTab(history::Store *store, std::function<Dialogs &()> dialogs, QWidget *parent)
    : QWidget(parent)
    , store(store)
    , dialogs(std::move(dialogs))
    , historyModel(new headtohead::HistoryModel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    lbl_history = new QLabel(this);
    lbl_history->setStyleSheet(QStringLiteral("color: #7a7050; font-size: 11px;"));
    layout->addWidget(lbl_history);
    auto *row = new QHBoxLayout();
    h2h_history = new HistoryChart(historyModel, this);
    h2h_history_list = new QListView(this);
    h2h_history_list->setObjectName(QStringLiteral("h2h_history_list"));
    h2h_history_list->setModel(historyModel);
    h2h_history_list->setMaximumWidth(220);
    h2h_history_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    h2h_history_list->setSelectionMode(QAbstractItemView::SingleSelection);
    h2h_history_list->setStyleSheet(QStringLiteral("QListView { background: #0b0a07; color: #e8dfc0; border: none; }"
                                                   "QListView:focus { border: 2px solid #e8dfc0; }"));
    h2h_history_clear = new QPushButton(this);
    h2h_history_clear->setObjectName(QStringLiteral("h2h_history_clear"));
    auto *side = new QVBoxLayout();
    side->addWidget(h2h_history_list, 1);
    side->addWidget(h2h_history_clear);
    row->addWidget(h2h_history, 1);
    row->addLayout(side);
    layout->addLayout(row, 1);

    // Connected after setModel(), which gives the list a new selection model; a connection to an
    // earlier one would be lost.
    connect(h2h_history_list->selectionModel(), &QItemSelectionModel::currentChanged, h2h_history,
            [this](const QModelIndex &current) { h2h_history->setBandRow(current.isValid() ? current.row() : -1); });
    connect(historyModel, &headtohead::HistoryModel::tickedChanged, this, &HeadToHeadHistoryTab::describe);
    connect(h2h_history_clear, &QPushButton::clicked, this, &HeadToHeadHistoryTab::clearHistory);
    connect(store, &history::Store::changed, this, &HeadToHeadHistoryTab::take);
    // The store's signals name the history they are about; those of another PGN than the one shown
    // are passed over.
    connect(store, &history::Store::setAside, this, [this](const QString &of, const QString &aside) {
        if (of == key) emit status(i18n::tr("status_history_aside", {{"file", aside}}));
    });
    connect(store, &history::Store::writeFailed, this, [this](const QString &of, const QString &reason) {
        if (of == key) emit status(reason);
    });
    retranslate();
}

// The three fields are set before the store is asked, because take() compares against `key` and
// reads the other two. A history the store already holds is shown at once. Otherwise a load is
// asked for, and the chart keeps its present lines until the store reports a change for this key.
void HeadToHeadHistoryTab::setSource(const QString &path, const QStringList &names)
{
    pgn = path;
    key = history::Store::keyOf(path);
    crosstable = names;
    if (store->history(pgn))
        take(key);
    else
        store->load(pgn);
}

void HeadToHeadHistoryTab::take(const QString &changed)
{
    if (changed != key) return;
    // Read before setHistory(), whose model reset clears the list's current row. The name is kept
    // rather than the row, as the engine may land on another one.
    const int current = h2h_history_list->currentIndex().row();
    const QString currentName = current >= 0 ? historyModel->engines().value(current) : QString();
    historyModel->setHistory(store->history(pgn), crosstable);
    // The engine chosen for the band stays chosen.
    const int again = historyModel->engines().indexOf(currentName);
    if (again >= 0) h2h_history_list->setCurrentIndex(historyModel->index(again));
    // Set directly as well, since a reset of the selection model emits no currentChanged: if the
    // engine is gone, this -1 is what removes the band from the old row number.
    h2h_history->setBandRow(again);
    describe();
}

// Runs on each change of ticks, as the accessible description counts them. The label is visible
// only while there are no snapshots, which is also when there is nothing to clear.
void HeadToHeadHistoryTab::describe()
{
    const int snapshots = historyModel->snapshotCount();
    lbl_history->setText(snapshots == 0 ? i18n::tr("lbl_h2h_history_empty") : QString());
    lbl_history->setVisible(snapshots == 0);
    h2h_history->setAccessibleDescription(
        i18n::tr("acc_h2h_history_d", {{"n", historyModel->tickedCount()}, {"m", snapshots}}));
    h2h_history_clear->setEnabled(snapshots > 0);
}

void HeadToHeadHistoryTab::retranslate()
{
    h2h_history_clear->setText(i18n::tr("btn_h2h_history_clear"));
    h2h_history_clear->setAccessibleName(pictographs::withoutPictographs(h2h_history_clear->text()));
    h2h_history->setAccessibleName(i18n::tr("tab_h2h_history"));
    h2h_history_list->setAccessibleName(i18n::tr("acc_h2h_history_list"));
    // The axis label is translated when the picture is made, so a new language needs a new picture
    // and not just a repaint.
    h2h_history->refresh();
    describe();
}

// Does nothing without a history, and asks before clearing. The chart and the list aren't touched
// here: they follow through take() when the store signals the change.
void HeadToHeadHistoryTab::clearHistory()
{
    if (key.isEmpty() || historyModel->snapshotCount() == 0) return;
    if (!dialogs().question(this, i18n::tr("dlg_h2h_history_clear"),
                            i18n::tr("dlg_h2h_history_clear_d", {{"file", paths::baseName(pgn)}})))
        return;
    store->clear(pgn);
}
