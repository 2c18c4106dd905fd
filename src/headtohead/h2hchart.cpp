// Painting the chart: only the rows that the paint rectangle touches are drawn, so a chart of hundreds of
// engines scrolls smoothly.
#include "headtohead/h2hchart.h"

#include "app/theme.h"
#include "headtohead/h2hstats.h"
#include "i18n/catalogue.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {
// The colours of the style sheet: table background, grid, frame, and the darker gold of the buttons.
const QColor kBackground(QStringLiteral("#0b0a07"));
const QColor kStripe(QStringLiteral("#0f0e0a"));
const QColor kGrid(QStringLiteral("#1e1c10"));
const QColor kAxis(QStringLiteral("#3a3520"));
const QColor kBar(QStringLiteral("#b8960c"));
} // namespace

HeadToHeadChart::HeadToHeadChart(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("h2h_chart"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumWidth(360);
}

void HeadToHeadChart::setBars(const QList<headtohead::ChartBar> &bars)
{
    chartBars = bars;
    setMinimumHeight(contentHeight());
    updateGeometry();
    update();
}

int HeadToHeadChart::contentHeight() const
{
    if (chartBars.isEmpty()) return 120;
    return 2 * AXIS_HEIGHT + int(chartBars.size()) * ROW_HEIGHT + 2 * MARGIN;
}

QSize HeadToHeadChart::sizeHint() const { return QSize(640, std::min(contentHeight(), 600)); }

void HeadToHeadChart::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    paint(painter, chartBars, rect(), event->rect());
}

bool HeadToHeadChart::event(QEvent *event)
{
    // The full name of a row whose name is cut.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int row = (help->pos().y() - MARGIN - AXIS_HEIGHT) / ROW_HEIGHT;
        if (help->pos().y() >= MARGIN + AXIS_HEIGHT && row >= 0 && row < chartBars.size() &&
            chartBars.at(row).name != chartBars.at(row).fullName)
            QToolTip::showText(help->globalPos(), headtohead::tipName(chartBars.at(row).fullName), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void HeadToHeadChart::paint(QPainter &painter, const QList<headtohead::ChartBar> &chartBars, const QRect &area,
                            const QRect &dirty)
{
    const auto width = [&area] { return area.width(); };
    const auto rect = [&area] { return area; };
    painter.fillRect(dirty, kBackground);
    if (chartBars.isEmpty()) {
        painter.setPen(QColor(theme::FGDIM));
        painter.drawText(rect().adjusted(MARGIN, MARGIN, -MARGIN, -MARGIN), Qt::AlignCenter | Qt::TextWordWrap,
                         i18n::tr("lbl_h2h_no_ranking"));
        return;
    }

    const QFontMetrics metrics(painter.font());
    int nameWidth = 0;
    for (const headtohead::ChartBar &bar : chartBars)
        nameWidth = std::max(nameWidth, metrics.horizontalAdvance(bar.name));
    nameWidth = std::min(nameWidth + 12, width() * 2 / 5);
    const int left = MARGIN + nameWidth;
    const int right = width() - MARGIN - metrics.horizontalAdvance(QStringLiteral("0000")) / 2;
    const int top = MARGIN + AXIS_HEIGHT;
    const int bottom = top + int(chartBars.size()) * ROW_HEIGHT;

    double lo = chartBars.first().elo, hi = lo;
    for (const headtohead::ChartBar &bar : chartBars) {
        const double half = bar.halfWidth.value_or(0.0);
        lo = std::min(lo, bar.elo - half);
        hi = std::max(hi, bar.elo + half);
    }
    const int plotWidth = std::max(right - left, 10);
    const QList<double> ticks = headtohead::axisTicks(
        lo, hi, std::max(2, plotWidth / std::max(metrics.horizontalAdvance(QStringLiteral("00000")), 1)));
    lo = ticks.first();
    hi = ticks.last();
    const auto xOf = [&](double elo) { return left + (elo - lo) / (hi - lo) * plotWidth; };

    // Rows first (stripes, names), then the grid over them, then bars and points.
    const int firstRow = std::max(0, (dirty.top() - top) / ROW_HEIGHT);
    const int lastRow = std::min(int(chartBars.size()) - 1, (dirty.bottom() - top) / ROW_HEIGHT);
    for (int i = firstRow; i <= lastRow; ++i) {
        const QRect row(0, top + i * ROW_HEIGHT, width(), ROW_HEIGHT);
        if (i % 2 == 1) painter.fillRect(row, kStripe);
        painter.setPen(QColor(i < 3 ? theme::GOLD : theme::FG));
        const QString name = metrics.elidedText(chartBars.at(i).name, Qt::ElideRight, nameWidth - 10);
        painter.drawText(QRect(MARGIN, row.top(), nameWidth - 10, ROW_HEIGHT), Qt::AlignRight | Qt::AlignVCenter, name);
    }

    painter.setPen(QPen(kGrid, 1));
    for (const double t : ticks) painter.drawLine(QPointF(xOf(t), top), QPointF(xOf(t), bottom));
    painter.setPen(QPen(kAxis, 1));
    painter.drawLine(left, top, right, top);
    painter.drawLine(left, bottom, right, bottom);
    painter.setPen(QColor(theme::FGDIM));
    for (const double t : ticks) {
        const QString label = QString::number(t, 'f', std::abs(t - std::round(t)) < 1e-9 ? 0 : 1);
        const int w = metrics.horizontalAdvance(label);
        const int x = int(std::lround(xOf(t))) - w / 2;
        painter.drawText(QRect(x, MARGIN, w + 1, AXIS_HEIGHT - 4), Qt::AlignHCenter | Qt::AlignBottom, label);
        painter.drawText(QRect(x, bottom + 4, w + 1, AXIS_HEIGHT - 4), Qt::AlignHCenter | Qt::AlignTop, label);
    }

    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = firstRow; i <= lastRow; ++i) {
        const headtohead::ChartBar &bar = chartBars.at(i);
        const double y = top + i * ROW_HEIGHT + ROW_HEIGHT / 2.0;
        if (bar.halfWidth) {
            const double x0 = xOf(bar.elo - *bar.halfWidth);
            const double x1 = xOf(bar.elo + *bar.halfWidth);
            painter.setPen(Qt::NoPen);
            painter.setBrush(kBar);
            painter.drawRoundedRect(QRectF(x0, y - 3, std::max(x1 - x0, 1.0), 6), 2, 2);
        }
        painter.setPen(QPen(kBackground, 1));
        painter.setBrush(QColor(theme::GOLD));
        painter.drawEllipse(QPointF(xOf(bar.elo), y), 4.5, 4.5);
    }
}
