// Painting the chart: only the rows that the paint rectangle touches are drawn, so a chart of hundreds of
// engines scrolls smoothly; and its image written as PNG.
#include "headtohead/h2hchart.h"

#include "common/textfile.h"
#include "headtohead/h2hstats.h"
#include "i18n/catalogue.h"
#include "ui/theme.h"

#include <QBuffer>
#include <QHelpEvent>
#include <QImage>
#include <QImageWriter>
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
// The previous Elo: a mark fainter than the point.
const QColor kPrevious(QStringLiteral("#8a8468"));
} // namespace

HeadToHeadChart::HeadToHeadChart(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("h2h_chart"));
    // Qt leaves the background unerased with this attribute, so paint() has to cover the whole
    // dirty rectangle itself, which its first fillRect() does before any return.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumWidth(360);
}

void HeadToHeadChart::setBars(const QList<headtohead::ChartBar> &bars)
{
    // Stored before the heights are set, because contentHeight() counts the rows from it.
    chartBars = bars;
    setMinimumHeight(contentHeight());
    setMaximumHeight(std::max(contentHeight(), 120));
    updateGeometry();
    update();
}

void HeadToHeadChart::setTitle(const QString &title)
{
    chartTitle = title;
    update();
}

// The inverse of contentHeight(): the fixed parts taken off here are the ones added there, so a
// part added to one must be added to the other. The division drops a partial row, which keeps a
// full chart within MAX_HEIGHT.
int HeadToHeadChart::barsThatFit()
{
    return (MAX_HEIGHT - TITLE_HEIGHT - 2 * AXIS_HEIGHT - LABEL_HEIGHT - 2 * MARGIN) / ROW_HEIGHT;
}

int HeadToHeadChart::shownOf(const QList<headtohead::ChartBar> &bars)
{
    return std::min(int(bars.size()), barsThatFit());
}

int HeadToHeadChart::contentHeight() const
{
    // With no bars the height leaves room for the message that paint() centres in the area.
    if (chartBars.isEmpty()) return 120;
    return TITLE_HEIGHT + 2 * AXIS_HEIGHT + LABEL_HEIGHT + shownBars() * ROW_HEIGHT + 2 * MARGIN;
}

QSize HeadToHeadChart::sizeHint() const { return QSize(640, std::min(contentHeight(), 600)); }

void HeadToHeadChart::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    paint(painter, chartBars, chartTitle, rect(), event->rect());
}

bool HeadToHeadChart::event(QEvent *event)
{
    // The full name of a row whose name is cut.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int row = (help->pos().y() - ROWS_TOP) / ROW_HEIGHT;
        // The test on y is needed beside `row >= 0`: integer division rounds towards zero, so a
        // position a few pixels above ROWS_TOP also gives row 0.
        if (help->pos().y() >= ROWS_TOP && row >= 0 && row < shownBars() &&
            chartBars.at(row).name != chartBars.at(row).fullName)
            QToolTip::showText(help->globalPos(), headtohead::tipName(chartBars.at(row).fullName), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// Draws from its arguments alone. Positions count from the painter's origin, with only the width
// taken from `area` once there are bars. `dirty` limits which rows are drawn, but the layout and
// the scale are worked out from all shown rows, so that partial repaints line up with what is
// already on screen.
void HeadToHeadChart::paint(QPainter &painter, const QList<headtohead::ChartBar> &chartBars, const QString &chartTitle,
                            const QRect &area, const QRect &dirty)
{
    const int width = area.width();
    painter.fillRect(dirty, kBackground);
    if (chartBars.isEmpty()) {
        painter.setPen(QColor(theme::FGDIM));
        painter.drawText(area.adjusted(MARGIN, MARGIN, -MARGIN, -MARGIN), Qt::AlignCenter | Qt::TextWordWrap,
                         i18n::tr("lbl_h2h_no_ranking"));
        return;
    }

    const QFont font = painter.font();
    const QFontMetrics metrics(font);
    const int shown = shownOf(chartBars);
    // An anchor has no interval: its name says why.
    const QString anchorMark = QStringLiteral(" \u00b7 ") + i18n::tr("lbl_h2h_anchor");
    const auto markOf = [&](const headtohead::ChartBar &bar) { return bar.anchor ? anchorMark : QString(); };
    int nameWidth = 0;
    for (int i = 0; i < shown; ++i)
        nameWidth = std::max(nameWidth, metrics.horizontalAdvance(chartBars.at(i).name + markOf(chartBars.at(i))));
    // The 12 pixels are padding, and names are drawn in nameWidth - 10: a widest name of 100 gives
    // a column of 112 and a text box of 102, ending 10 pixels before the plot. Long names get at
    // most two fifths of the width, 256 of 640.
    nameWidth = std::min(nameWidth + 12, width * 2 / 5);
    const int left = MARGIN + nameWidth;
    // Half a four-digit label is kept free on the right, since the label of the last tick is
    // centred on the plot's edge.
    const int right = width - MARGIN - metrics.horizontalAdvance(QStringLiteral("0000")) / 2;
    const int top = ROWS_TOP;
    const int bottom = top + shown * ROW_HEIGHT;

    // Title (with "first N of M" when cut) and legend.
    if (dirty.top() < top) {
        QFont bold = font;
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(QColor(theme::GOLD));
        QString heading = chartTitle;
        if (shown < chartBars.size())
            heading += QStringLiteral(" \u00b7 ") +
                       i18n::tr("lbl_h2h_chart_first", {{"n", shown}, {"total", int(chartBars.size())}});
        painter.drawText(QRect(MARGIN, MARGIN, width - 2 * MARGIN, TITLE_HEIGHT / 2), Qt::AlignLeft | Qt::AlignVCenter,
                         heading);
        painter.setFont(font);
        // The title fills the upper half of TITLE_HEIGHT; this is the middle of the lower half,
        // where the legend's marks and texts are centred.
        const int y = MARGIN + TITLE_HEIGHT / 2 + TITLE_HEIGHT / 4;
        int x = MARGIN;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(kBackground, 1));
        painter.setBrush(QColor(theme::GOLD));
        painter.drawEllipse(QPointF(x + 5, y), 4.5, 4.5);
        x += 14;
        // Moves the shared `x` past the text and a gap of 18, so the legend's entries must be
        // drawn in order from left to right.
        const auto legendText = [&](const QString &text) {
            painter.setPen(QColor(theme::FGDIM));
            painter.drawText(QRect(x, y - ROW_HEIGHT / 2, metrics.horizontalAdvance(text) + 2, ROW_HEIGHT),
                             Qt::AlignLeft | Qt::AlignVCenter, text);
            x += metrics.horizontalAdvance(text) + 18;
        };
        legendText(i18n::tr("lbl_h2h_legend_elo"));
        painter.setPen(Qt::NoPen);
        painter.setBrush(kBar);
        painter.drawRoundedRect(QRectF(x, y - 3, 22, 6), 2, 2);
        x += 28;
        legendText(i18n::tr("lbl_h2h_legend_interval"));
        painter.setPen(QPen(kPrevious, 2));
        painter.drawLine(QPointF(x + 4, y - 5), QPointF(x + 4, y + 5));
        x += 12;
        legendText(i18n::tr("lbl_h2h_legend_previous"));
        // Off again for the stripes, grid and axis lines; the bars and points turn it back on.
        painter.setRenderHint(QPainter::Antialiasing, false);
    }

    // The range covers each shown bar's interval and previous Elo. An Elo of 3500 with a half
    // width of 20 and a previous 3460 gives 3460 to 3520.
    double lo = chartBars.first().elo, hi = lo;
    for (int i = 0; i < shown; ++i) {
        const headtohead::ChartBar &bar = chartBars.at(i);
        const double half = bar.halfWidth.value_or(0.0);
        lo = std::min(lo, bar.elo - half);
        hi = std::max(hi, bar.elo + half);
        // An infinite previous value would stretch the scale without end, so one that is not
        // finite is left out here and when the marks are drawn.
        if (bar.previous && std::isfinite(*bar.previous)) {
            lo = std::min(lo, *bar.previous);
            hi = std::max(hi, *bar.previous);
        }
    }
    const int plotWidth = std::max(right - left, 10);
    // Asks for as many ticks as labels fit side by side, at least 2: a plot of 400 with labels 40
    // wide gives 10.
    const QList<double> ticks = headtohead::axisTicks(
        lo, hi, std::max(2, plotWidth / std::max(metrics.horizontalAdvance(QStringLiteral("00000")), 1)));
    // The scale runs from the first tick to the last. This relies on the list not being empty and
    // its ends differing, as xOf() divides by hi - lo.
    lo = ticks.first();
    hi = ticks.last();
    // Linear: with left 200, plotWidth 400 and a scale of 3400 to 3600, an Elo of 3450 lands at
    // 300.
    const auto xOf = [&](double elo) { return left + (elo - lo) / (hi - lo) * plotWidth; };

    // Rows first (stripes, names), then the grid over them, then bars and points.
    const int firstRow = std::max(0, (dirty.top() - top) / ROW_HEIGHT);
    // QRect::bottom() is the last row of pixels inside the rectangle, so no 1 is taken off before
    // dividing.
    const int lastRow = std::min(shown - 1, (dirty.bottom() - top) / ROW_HEIGHT);
    for (int i = firstRow; i <= lastRow; ++i) {
        const QRect row(0, top + i * ROW_HEIGHT, width, ROW_HEIGHT);
        if (i % 2 == 1) painter.fillRect(row, kStripe);
        painter.setPen(QColor(i < 3 ? theme::GOLD : theme::FG));
        // The mark's width comes off the room for the name, so eliding shortens the name and
        // leaves the anchor mark whole.
        const QString mark = markOf(chartBars.at(i));
        const QString name =
            metrics.elidedText(chartBars.at(i).name, Qt::ElideRight, nameWidth - 10 - metrics.horizontalAdvance(mark)) +
            mark;
        painter.drawText(QRect(MARGIN, row.top(), nameWidth - 10, ROW_HEIGHT), Qt::AlignRight | Qt::AlignVCenter, name);
    }

    painter.setPen(QPen(kGrid, 1));
    for (const double t : ticks) painter.drawLine(QPointF(xOf(t), top), QPointF(xOf(t), bottom));
    painter.setPen(QPen(kAxis, 1));
    painter.drawLine(left, top, right, top);
    painter.drawLine(left, bottom, right, bottom);
    painter.setPen(QColor(theme::FGDIM));
    for (const double t : ticks) {
        // Whole ticks are written without decimals, others with one: 3500 and 2.5. The tolerance
        // absorbs rounding errors in the tick values.
        const QString label = QString::number(t, 'f', std::abs(t - std::round(t)) < 1e-9 ? 0 : 1);
        const int w = metrics.horizontalAdvance(label);
        const int x = int(std::lround(xOf(t))) - w / 2;
        painter.drawText(QRect(x, top - AXIS_HEIGHT, w + 1, AXIS_HEIGHT - 4), Qt::AlignHCenter | Qt::AlignBottom,
                         label);
        painter.drawText(QRect(x, bottom + 4, w + 1, AXIS_HEIGHT - 4), Qt::AlignHCenter | Qt::AlignTop, label);
    }
    painter.drawText(QRect(left, bottom + AXIS_HEIGHT, right - left, LABEL_HEIGHT), Qt::AlignHCenter | Qt::AlignTop,
                     i18n::tr("lbl_h2h_axis"));

    painter.setRenderHint(QPainter::Antialiasing);
    // A second pass over the same rows, so that the grid lies under the bars and not across them.
    for (int i = firstRow; i <= lastRow; ++i) {
        const headtohead::ChartBar &bar = chartBars.at(i);
        const double y = top + i * ROW_HEIGHT + ROW_HEIGHT / 2.0;
        if (bar.halfWidth) {
            const double x0 = xOf(bar.elo - *bar.halfWidth);
            const double x1 = xOf(bar.elo + *bar.halfWidth);
            painter.setPen(Qt::NoPen);
            painter.setBrush(kBar);
            // At least one pixel wide, so a very narrow interval still leaves a bar.
            painter.drawRoundedRect(QRectF(x0, y - 3, std::max(x1 - x0, 1.0), 6), 2, 2);
        }
        if (bar.previous && std::isfinite(*bar.previous)) {
            painter.setPen(QPen(kPrevious, 2));
            const double x = xOf(*bar.previous);
            painter.drawLine(QPointF(x, y - 5), QPointF(x, y + 5));
        }
        // The outline in the background colour sets the point off from the bar and the previous
        // mark, which are drawn before it.
        painter.setPen(QPen(kBackground, 1));
        painter.setBrush(QColor(theme::GOLD));
        painter.drawEllipse(QPointF(xOf(bar.elo), y), 4.5, 4.5);
    }
}

QString HeadToHeadChart::writePng(const QImage &image, QIODevice &out)
{
    // Encoded in memory first: the encoder stops at the first short write and says only "Unknown error",
    // while the bytes written whole give the system's reason.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    // An image that cannot be encoded is a failed save, never an empty file reported as saved.
    if (!writer.write(image)) return writer.errorString();
    // `out` is first touched here, so a failed encoding writes nothing to it.
    return textfile::writeFully(out, bytes);
}
