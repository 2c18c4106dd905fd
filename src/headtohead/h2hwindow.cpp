// Building the head-to-head window, reading the PGN and the ranking into it, and its two exports.
#include "headtohead/h2hwindow.h"

#include "app/dialogs.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "headtohead/h2hchart.h"
#include "headtohead/h2hmodels.h"
#include "i18n/catalogue.h"
#include "results/resultsexport.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The style sheet gives its table look to QTableWidget only; the tabs have no rule of their own.
const QString kWindowStyle =
    QStringLiteral("QTableView { background: #0b0a07; gridline-color: #1e1c10; border: none; "
                   "selection-background-color: #2a2410; selection-color: #D4AF37; }"
                   "QTabWidget::pane { border: 1px solid #3a3520; }"
                   "QTabBar::tab { background: #1a1710; color: #e8dfc0; border: 1px solid #3a3520; padding: 4px 12px; "
                   "font-weight: bold; font-size: 11px; }"
                   "QTabBar::tab:selected { color: #D4AF37; border-bottom: 2px solid #D4AF37; background: #211e11; }"
                   // The wide crosstable scrolls sideways: its bar looks like the sheet's vertical ones.
                   "QScrollBar:horizontal { background: #0f0e0c; height: 10px; border: none; }"
                   "QScrollBar::handle:horizontal { background: #3a3520; border-radius: 4px; min-width: 20px; }"
                   "QScrollBar::handle:horizontal:hover { background: #b8960c; }"
                   "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }");

QTableView *makeView(HeadToHeadModel *model, const QString &objectName, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setObjectName(objectName);
    view->setModel(model);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setHighlightSections(false);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(false);
    view->setWordWrap(false);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    return view;
}

} // namespace

HeadToHeadWindow::HeadToHeadWindow(Host host)
    : QWidget(host.window, Qt::Window)
    , host(std::move(host))
    , current(std::make_shared<headtohead::HeadToHead>())
{
    setObjectName(QStringLiteral("h2h_window"));
    setStyleSheet(kWindowStyle);
    resize(980, 640);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);

    auto *counts = new QHBoxLayout();
    lbl_counted = new QLabel(this);
    lbl_counted->setStyleSheet(QStringLiteral("color: #D4AF37; font-weight: bold;"));
    lbl_left_out = new QLabel(this);
    lbl_left_out->setStyleSheet(QStringLiteral("color: #7a7050;"));
    counts->addWidget(lbl_counted);
    counts->addSpacing(16);
    counts->addWidget(lbl_left_out, 1);
    layout->addLayout(counts);

    tabs = new QTabWidget(this);
    crossModel = new HeadToHeadModel(HeadToHeadModel::Kind::Crosstable, this);
    losModel = new HeadToHeadModel(HeadToHeadModel::Kind::Superiority, this);
    crosstable = makeView(crossModel, QStringLiteral("h2h_crosstable"), tabs);
    los = makeView(losModel, QStringLiteral("h2h_los"), tabs);

    auto *chartPage = new QWidget(tabs);
    auto *chartLayout = new QVBoxLayout(chartPage);
    chartLayout->setContentsMargins(0, 4, 0, 0);
    lbl_chart = new QLabel(chartPage);
    lbl_chart->setStyleSheet(QStringLiteral("color: #7a7050; font-size: 11px;"));
    chartArea = new QScrollArea(chartPage);
    chartArea->setWidgetResizable(true);
    chart = new HeadToHeadChart(chartArea);
    chartArea->setWidget(chart);
    chartLayout->addWidget(lbl_chart);
    chartLayout->addWidget(chartArea, 1);

    tabs->addTab(crosstable, QString());
    tabs->addTab(los, QString());
    tabs->addTab(chartPage, QString());
    layout->addWidget(tabs, 1);

    auto *bar = new QHBoxLayout();
    lbl_status = new QLabel(this);
    lbl_status->setStyleSheet(QStringLiteral("color: #7a7050; font-size: 11px;"));
    btn_csv = new QPushButton(this);
    btn_csv->setObjectName(QStringLiteral("h2h_csv_btn"));
    btn_image = new QPushButton(this);
    btn_image->setObjectName(QStringLiteral("h2h_image_btn"));
    bar->addWidget(lbl_status, 1);
    bar->addWidget(btn_csv);
    bar->addWidget(btn_image);
    layout->addLayout(bar);

    connect(btn_csv, &QPushButton::clicked, this, &HeadToHeadWindow::saveCsv);
    connect(btn_image, &QPushButton::clicked, this, &HeadToHeadWindow::saveImage);
    connect(tabs, &QTabWidget::currentChanged, this, &HeadToHeadWindow::updateButtons);
    retranslate();
    updateButtons();
}

HeadToHeadWindow *HeadToHeadWindow::open(HeadToHeadWindow *window, const Host &host,
                                         const QList<RankingRecord> &ranking)
{
    const QString path = host.pgnPath();
    if (path.isEmpty() || !paths::isRegularFile(path)) {
        host.dialogs().message(host.window, Dialogs::Box::Warning, i18n::tr("dlg_pgn_missing"),
                               i18n::tr("dlg_pgn_missing_d"));
        return window;
    }
    headtohead::ScanOutcome scan = headtohead::scanGamesSettled(path);
    if (!scan.ok()) {
        host.dialogs().message(host.window, Dialogs::Box::Critical, i18n::tr("dlg_pgn_err"), scan.error);
        return window;
    }
    if (!window) window = new HeadToHeadWindow(host);
    window->ranking = ranking;
    window->setGames(path, std::move(scan));
    window->rebuild();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

Dialogs &HeadToHeadWindow::dialogs() const { return host.dialogs(); }

void HeadToHeadWindow::setGames(const QString &path, headtohead::ScanOutcome scan)
{
    const QFileInfo info(path);
    pgnPath = path;
    pgnSize = info.size();
    pgnModified = info.lastModified();
    games = std::move(scan.tally);
    setWindowTitle(i18n::tr("dlg_h2h_title", {{"file", paths::baseName(path)}}));
    // What the counts cannot say: a file rewritten while it was read, lines too long to be read.
    QStringList notes;
    if (scan.changing) notes << i18n::tr("status_h2h_changing");
    if (games.longLines > 0) notes << i18n::tr("status_long_lines", {{"n", games.longLines}});
    lbl_status->setText(notes.join(u' '));
}

void HeadToHeadWindow::setRanking(const QList<RankingRecord> &records)
{
    ranking = records;
    refresh();
}

void HeadToHeadWindow::refresh()
{
    if (!isVisible()) return;
    // A new PGN, or the same one rewritten, is read again; one that cannot be read now leaves the games
    // read before, since nobody asked for this refresh and no box should interrupt.
    const QString path = host.pgnPath();
    if (!path.isEmpty() && paths::isRegularFile(path)) {
        const QFileInfo info(path);
        if (path != pgnPath || info.size() != pgnSize || info.lastModified() != pgnModified) {
            headtohead::ScanOutcome scan = headtohead::scanGamesSettled(path);
            if (scan.ok()) setGames(path, std::move(scan));
        }
    }
    rebuild();
}

void HeadToHeadWindow::rebuild()
{
    current = std::make_shared<headtohead::HeadToHead>(headtohead::HeadToHead::build(games, ranking));
    crossModel->setTable(current);
    losModel->setTable(current);
    chart->setBars(current->chartBars());
    lbl_counted->setText(i18n::tr("lbl_h2h_counted", {{"n", current->counted()}}));
    lbl_left_out->setText(i18n::tr("lbl_h2h_left_out", {{"n", current->leftOut()}}));
    fitColumns();
}

void HeadToHeadWindow::fitColumns()
{
    // Measured from texts rather than from every cell, so that hundreds of columns cost nothing.
    const QFontMetrics metrics(crosstable->font());
    const int pad = 18;
    int nameWidth = metrics.horizontalAdvance(i18n::tr("col_engine"));
    for (const QString &name : current->names()) nameWidth = std::max(nameWidth, metrics.horizontalAdvance(name));
    nameWidth = std::min(nameWidth + pad, 280);
    const int n = current->engineCount();
    qint64 mostGames = 1;
    for (int r = 0; r < n; ++r) mostGames = std::max(mostGames, current->total(r).games());
    const QString digits(QString::number(mostGames).size(), u'0');
    const int opponentWidth = std::max(metrics.horizontalAdvance(digits + QStringLiteral(".0/") + digits),
                                       metrics.horizontalAdvance(QString::number(n))) +
                              pad;
    const int numberWidth = metrics.horizontalAdvance(QString::number(std::max(n, 1)) + QStringLiteral("00")) + pad / 2;
    for (QTableView *view : {crosstable, los}) {
        QHeaderView *header = view->horizontalHeader();
        header->setDefaultSectionSize(view == crosstable ? opponentWidth
                                                         : metrics.horizontalAdvance(QStringLiteral("100%")) + pad);
        header->resizeSection(int(headtohead::CrossColumn::Number), numberWidth);
        header->resizeSection(int(headtohead::CrossColumn::Engine), nameWidth);
    }
    // The columns after the engine: as wide as their widest cell or their heading (points and games
    // are never wider than their heading).
    for (int c = int(headtohead::CrossColumn::Elo); c < headtohead::HeadToHead::CROSS_FIXED; ++c) {
        const headtohead::CrossColumnSpec &spec = headtohead::CROSS_COLUMNS[size_t(c)];
        const QString widest = spec.widest ? QString::fromUtf16(spec.widest) : headtohead::crossHeader(spec.column);
        const int header = metrics.horizontalAdvance(crossModel->headers().value(c));
        crosstable->horizontalHeader()->resizeSection(c, std::max(metrics.horizontalAdvance(widest), header) + pad + 4);
    }
}

void HeadToHeadWindow::retranslate()
{
    if (!pgnPath.isEmpty()) setWindowTitle(i18n::tr("dlg_h2h_title", {{"file", paths::baseName(pgnPath)}}));
    tabs->setTabText(0, i18n::tr("grp_h2h_cross"));
    tabs->setTabText(1, i18n::tr("grp_h2h_los"));
    tabs->setTabText(2, i18n::tr("grp_h2h_chart"));
    btn_csv->setText(i18n::tr("btn_h2h_csv"));
    btn_image->setText(i18n::tr("btn_h2h_image"));
    lbl_chart->setText(i18n::tr("lbl_h2h_chart"));
    lbl_counted->setText(i18n::tr("lbl_h2h_counted", {{"n", current->counted()}}));
    lbl_left_out->setText(i18n::tr("lbl_h2h_left_out", {{"n", current->leftOut()}}));
    lbl_status->clear();
    crossModel->retranslate();
    losModel->retranslate();
    chart->update();
}

void HeadToHeadWindow::updateButtons()
{
    const bool chartShown = tabs->currentIndex() == 2;
    btn_csv->setEnabled(!chartShown);
    btn_image->setEnabled(chartShown);
}

void HeadToHeadWindow::saveCsv()
{
    const bool superiority = tabs->currentIndex() == 1;
    HeadToHeadModel *model = superiority ? losModel : crossModel;
    if (current->engineCount() == 0) {
        dialogs().message(this, Dialogs::Box::Information, i18n::tr("dlg_empty"), i18n::tr("dlg_h2h_nothing"));
        return;
    }
    const QString proposed = paths::joinPath(paths::dirName(pgnPath), superiority ? QStringLiteral("superiority.csv")
                                                                                  : QStringLiteral("crosstable.csv"));
    const QString path =
        dialogs().saveFileName(this, i18n::tr("dlg_h2h_save_csv"), proposed, QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty()) return;
    // Read after the dialog: a run that ended meanwhile has refreshed the tables.
    const QByteArray bytes = resultsexport::csv(model->headers(), model->rows());
    const QString error = textfile::writeAll(path, bytes);
    if (!error.isNull()) {
        dialogs().message(this, Dialogs::Box::Critical, i18n::tr("dlg_save_err"), error);
        return;
    }
    lbl_status->setText(i18n::tr("status_h2h_saved", {{"file", paths::baseName(path)}}));
}

void HeadToHeadWindow::saveImage()
{
    if (chart->bars().isEmpty()) {
        dialogs().message(this, Dialogs::Box::Information, i18n::tr("dlg_empty"), i18n::tr("dlg_h2h_nothing"));
        return;
    }
    const QString proposed = paths::joinPath(paths::dirName(pgnPath), QStringLiteral("elo_chart.png"));
    const QString path =
        dialogs().saveFileName(this, i18n::tr("dlg_h2h_save_image"), proposed, QStringLiteral("PNG (*.png)"));
    if (path.isEmpty()) return;
    // The whole chart, the rows scrolled out of sight included.
    const QImage image = chart->grab().toImage();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    // An image that cannot be encoded is a failed save, never an empty file reported as saved.
    const QString error = writer.write(image) ? textfile::writeAll(path, bytes) : writer.errorString();
    if (!error.isNull()) {
        dialogs().message(this, Dialogs::Box::Critical, i18n::tr("dlg_save_err"), error);
        return;
    }
    lbl_status->setText(i18n::tr("status_h2h_saved", {{"file", paths::baseName(path)}}));
}
