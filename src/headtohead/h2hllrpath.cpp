// Painting the test's path and computing it on a worker.
#include "headtohead/h2hllrpath.h"

#include "headtohead/h2htable.h"
#include "i18n/catalogue.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Draws a sequential test's LLR path and keeps it current. follow() hands the games to a worker;
// the finished path comes back through take(), which stores it in `shown`, renews the spoken
// description, schedules a repaint and emits pathShown. clear() takes the same way with an empty
// path. Painting and describing read `shown` alone, so the old path stays on screen until another
// replaces it.
const QColor kBackground(0x0f, 0x0e, 0x0c);
const QColor kAxis(0x3a, 0x35, 0x20);
const QColor kText(0x7a, 0x70, 0x50);
const QColor kPath(0xD4, 0xAF, 0x37);
const QColor kUpper(0x6c, 0xc0, 0x6c);
const QColor kLower(0xe0, 0x6c, 0x4f);
constexpr int kLeft = 44;
constexpr int kMargin = 8;
constexpr int kBottom = 22;

} // namespace

LlrPathChart::LlrPathChart(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("h2h_llr_path"));
    // Qt no longer clears the background, so paintEvent must fill the whole rectangle before it
    // returns for an empty path.
    setAttribute(Qt::WA_OpaquePaintEvent);
    retranslate();
}

void LlrPathChart::follow(std::shared_ptr<const std::vector<headtohead::OpeningGame>> games, int a, int b,
                          headtohead::MatchModel model, double elo0, double elo1, double alpha, double beta)
{
    // The worker dereferences the pointer, so null becomes an empty list of games.
    if (!games) games = std::make_shared<const std::vector<headtohead::OpeningGame>>();
    job.start(
        [games = std::move(games), a, b, model, elo0, elo1, alpha, beta](const BackgroundJob::Stop &stop) {
            return headtohead::llrPath(*games, a, b, model, elo0, elo1, alpha, beta, 400, &stop);
        },
        [this](headtohead::LlrPath path) { take(std::move(path)); });
}

void LlrPathChart::clear()
{
    // Stopped first, so that a path still being computed does not replace the empty one.
    job.stop();
    take(headtohead::LlrPath());
}

void LlrPathChart::take(headtohead::LlrPath path)
{
    shown = std::move(path);
    describe();
    update();
    emit pathShown();
}

void LlrPathChart::retranslate()
{
    setAccessibleName(i18n::tr("acc_h2h_llr_path"));
    describe();
    update();
}

void LlrPathChart::describe()
{
    if (shown.points.empty()) {
        setAccessibleDescription(QString());
        return;
    }
    const headtohead::LlrPoint &last = shown.points.back();
    QString text = i18n::tr(shown.byPair ? "acc_h2h_llr_pairs_d" : "acc_h2h_llr_games_d",
                            {{"n", last.samples}, {"llr", headtohead::twoDecimals(last.llr)}});
    if (shown.crossed) text += QStringLiteral("; ") + i18n::tr("acc_h2h_llr_crossed", {{"x", shown.crossed->samples}});
    setAccessibleDescription(text);
}

void LlrPathChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    if (shown.points.empty()) return;
    // At least 10 px each way, so the plot keeps a positive size in a tiny widget.
    const QRectF plot(kLeft, kMargin, std::max(10, width() - kLeft - kMargin),
                      std::max(10, height() - kMargin - kBottom));
    // Both start at 0, which keeps the zero line and the path's start inside the plot.
    double lo = 0, hi = 0;
    for (const auto &p : shown.points) {
        lo = std::min(lo, p.llr);
        hi = std::max(hi, p.llr);
    }
    if (shown.validBounds) {
        lo = std::min(lo, shown.bounds.lower);
        hi = std::max(hi, shown.bounds.upper);
    }
    // A flat path without valid bounds would make at() divide by zero. With lo = hi = 0, hi
    // becomes 1, the pad is 0.08 and the range runs from -0.08 to 1.08.
    if (hi - lo < 1e-9) hi = lo + 1;
    const double pad = (hi - lo) * 0.08;
    lo -= pad;
    hi += pad;
    // At least 1, since at() divides by it.
    const double xMax = std::max<double>(1, double(shown.points.back().samples));
    const auto at = [&](double x, double y) {
        // Qt's y grows downwards, so the height is taken off the bottom: y = lo lands on the
        // bottom edge, y = hi on the top.
        return QPointF(plot.left() + x / xMax * plot.width(), plot.bottom() - (y - lo) / (hi - lo) * plot.height());
    };
    QFont font = painter.font();
    font.setPointSizeF(std::max(6.0, font.pointSizeF() * 0.85));
    painter.setFont(font);
    painter.setPen(kAxis);
    painter.drawLine(at(0, 0), at(xMax, 0));
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.setPen(kText);
    const auto label = [&](double y) {
        painter.drawText(QRectF(0, at(0, y).y() - 8, kLeft - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                         headtohead::twoDecimals(y));
    };
    label(0);
    painter.drawText(QRectF(plot.left(), plot.bottom() + 4, plot.width(), 16), Qt::AlignRight,
                     QLocale::c().toString(qint64(xMax)) + u' ' +
                         i18n::tr(shown.byPair ? "lbl_h2h_llr_pairs" : "lbl_h2h_history_games"));
    if (shown.validBounds) {
        for (const auto &[y, colour] : {std::pair{shown.bounds.upper, kUpper}, std::pair{shown.bounds.lower, kLower}}) {
            painter.setPen(QPen(colour, 1, Qt::DashLine));
            painter.drawLine(at(0, y), at(xMax, y));
            painter.setPen(colour);
            label(y);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPolygonF polygon;
    polygon << at(0, 0);
    for (const auto &p : shown.points) polygon << at(double(p.samples), p.llr);
    painter.setPen(QPen(kPath, 1.5));
    painter.drawPolyline(polygon);
    // Drawn last, so the ring lies over the path and the bound lines.
    if (shown.crossed) {
        const QPointF c = at(double(shown.crossed->samples), shown.crossed->llr);
        painter.setPen(QPen(QColor(0xe8, 0xdf, 0xc0), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(c, 4.5, 4.5);
    }
}
