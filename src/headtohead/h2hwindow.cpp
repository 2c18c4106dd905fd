// Building the head-to-head window, reading the PGN and the ranking into it, and its two exports.
#include "headtohead/h2hwindow.h"

#include "common/paths.h"
#include "common/pictographs.h"
#include "common/textfile.h"
#include "headtohead/h2hchart.h"
#include "headtohead/h2hcolumns.h"
#include "headtohead/h2hfrozenview.h"
#include "headtohead/h2hllrpath.h"
#include "headtohead/h2hmodels.h"
#include "headtohead/h2hstats.h"
#include "history/historystore.h"
#include "i18n/catalogue.h"
#include "ui/dialogs.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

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
    // "#" and the engine's name stay in view when the table scrolls sideways.
    auto *view = new FrozenColumnsView(int(headtohead::CrossColumn::Engine) + 1, parent);
    view->setObjectName(objectName);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 8);
    view->setModel(model);
    // No column is sorted before the first click (the header's default would sort "#" descending).
    view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    view->setSortingEnabled(true);
    // The arrow shows from the first click on: the rows come in the ranking's order until then.
    view->horizontalHeader()->setSortIndicatorShown(false);
    QObject::connect(view->horizontalHeader(), &QHeaderView::sortIndicatorChanged, view->horizontalHeader(),
                     [header = view->horizontalHeader()] { header->setSortIndicatorShown(true); });
    view->horizontalHeader()->setSectionsClickable(true);
    // The opponents' headings come cut to their columns, some over two lines, which the header's own
    // eliding would fold into one.
    view->horizontalHeader()->setTextElideMode(Qt::ElideNone);
    view->frozenView()->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setHighlightSections(false);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(false);
    view->setWordWrap(false);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Tab leaves the table; the arrows move between cells.
    view->setTabKeyNavigation(false);
    return view;
}

// The height of a header whose headings take two lines, as its style sizes them.
int twoLineHeaderHeight(QHeaderView *header)
{
    QStyleOptionHeader option;
    option.initFrom(header);
    option.orientation = Qt::Horizontal;
    option.text = QStringLiteral("M\nM");
    return header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).height();
}

// A plain widget is exposed as a client area (a "filler" to AT-SPI), even as a window of its own: the
// head-to-head window is a window, a frame to assistive tools.
QAccessibleInterface *accessibleWindow(const QString &className, QObject *object)
{
    if (className == QLatin1String("HeadToHeadWindow"))
        if (auto *window = qobject_cast<HeadToHeadWindow *>(object))
            return new QAccessibleWidget(window, QAccessible::Window);
    return nullptr;
}

} // namespace

// A request on its worker: what it reads and how far it got, shared with the window until it ends.
struct HeadToHeadWindow::Job {
    headtohead::ScanControl control;
    qint64 size = 0;  // the bytes to scan; 0 when the games held are used
    QString scanPath; // the PGN to read, or null to use the games held
    // The last read of the same PGN, to read only what was appended since; null reads it whole.
    std::shared_ptr<const headtohead::HeldScan> followFrom;
    std::shared_ptr<const headtohead::Tally> held;
    QList<RankingRecord> shown;
    bool interactive = false;
    // The columns are measured on the worker, with the fonts the views had when it started.
    QFont cellFont;
    QFont crossHeaderFont;
    QFont losHeaderFont;
};

// A request's outcome, made whole on the worker.
struct HeadToHeadWindow::Prepared {
    QString path; // the PGN read, or null when the games held were used
    qint64 size = -1;
    QDateTime modified;
    QString error;         // a read failure; null on success
    bool changing = false; // the PGN changed while it was read, twice
    headtohead::ReadKind kind = headtohead::ReadKind::Whole;
    bool interactive = false;
    std::shared_ptr<const headtohead::HeldScan> held;
    std::shared_ptr<const headtohead::Tally> games;
    // Its previous Elo is attached on the GUI thread; its covariance here when few engines are rated, else
    // on a thread of the window's own once the table is shown.
    std::shared_ptr<headtohead::HeadToHead> table;
    bool covarianceAttached = false;
    headtohead::ColumnFit columns;
};

HeadToHeadWindow::HeadToHeadWindow(Host host)
    : QWidget(host.window, Qt::Window)
    , host(std::move(host))
    , current(std::make_shared<headtohead::HeadToHead>())
{
    // Before anything asks for the window's accessible interface, which is made once.
    static const bool exposedAsWindow = [] {
        QAccessible::installFactory(&accessibleWindow);
        return true;
    }();
    Q_UNUSED(exposedAsWindow);
    setObjectName(QStringLiteral("h2h_window"));
    setStyleSheet(kWindowStyle);
    resize(980, 640);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    buildCounts(layout);
    buildTabs(layout);
    buildActionBar(layout);
    connectControls();
    retranslate();
    updateButtons();
    setUpKeyboard();
}

void HeadToHeadWindow::buildCounts(QVBoxLayout *layout)
{
    auto *counts = new QHBoxLayout();
    lbl_counted = new QLabel(this);
    lbl_counted->setStyleSheet(QStringLiteral("color: #D4AF37; font-weight: bold;"));
    lbl_left_out = new QLabel(this);
    lbl_left_out->setStyleSheet(QStringLiteral("color: #7a7050;"));
    counts->addWidget(lbl_counted);
    counts->addSpacing(16);
    counts->addWidget(lbl_left_out, 1);
    layout->addLayout(counts);
    // Pools and ranked engines without a game: shown only when there are such.
    auto *notes = new QHBoxLayout();
    lbl_pools = new QLabel(this);
    lbl_pools->setObjectName(QStringLiteral("h2h_pools"));
    lbl_pools->setStyleSheet(QStringLiteral("color: #e0a040;"));
    lbl_no_games = new QLabel(this);
    lbl_no_games->setObjectName(QStringLiteral("h2h_no_games"));
    lbl_no_games->setStyleSheet(QStringLiteral("color: #e0a040;"));
    notes->addWidget(lbl_pools);
    notes->addSpacing(16);
    notes->addWidget(lbl_no_games, 1);
    layout->addLayout(notes);
}

void HeadToHeadWindow::buildTabs(QVBoxLayout *layout)
{
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("h2h_tabs"));
    crossModel = new HeadToHeadModel(HeadToHeadModel::Kind::Crosstable, this);
    losModel = new HeadToHeadModel(HeadToHeadModel::Kind::Superiority, this);
    crosstable = makeView(crossModel, QStringLiteral("h2h_crosstable"), tabs);
    los = makeView(losModel, QStringLiteral("h2h_los"), tabs);
    QWidget *chartPage = buildChartPage();
    matchTab = new HeadToHeadMatchTab(tabs);
    match_a = matchTab->match_a;
    match_b = matchTab->match_b;
    match_model = matchTab->match_model;
    match_elo0 = matchTab->match_elo0;
    match_elo1 = matchTab->match_elo1;
    match_alpha = matchTab->match_alpha;
    match_beta = matchTab->match_beta;
    match_table = matchTab->match_table;
    match_note = matchTab->match_note;
    match_copy = matchTab->match_copy;
    endingsTab = new HeadToHeadEndingsTab(tabs);

    tabs->addTab(crosstable, QString());
    tabs->addTab(los, QString());
    tabs->addTab(chartPage, QString());
    tabs->addTab(matchTab, QString());
    // The main window's histories, which its runs grow.
    historyTab = new HeadToHeadHistoryTab(history::Store::of(host.window ? static_cast<QObject *>(host.window) : this),
                                          host.dialogs, tabs);
    tabs->addTab(historyTab, QString());
    tabs->addTab(endingsTab, QString());
    layout->addWidget(tabs, 1);
}

QWidget *HeadToHeadWindow::buildChartPage()
{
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
    return chartPage;
}

void HeadToHeadWindow::buildActionBar(QVBoxLayout *layout)
{
    auto *bar = new QHBoxLayout();
    lbl_status = new QLabel(this);
    lbl_status->setStyleSheet(QStringLiteral("color: #7a7050; font-size: 11px;"));
    btn_csv = new QPushButton(this);
    btn_csv->setObjectName(QStringLiteral("h2h_csv_btn"));
    btn_image = new QPushButton(this);
    btn_image->setObjectName(QStringLiteral("h2h_image_btn"));
    h2h_progress = new QProgressBar(this);
    h2h_progress->setObjectName(QStringLiteral("h2h_progress"));
    h2h_progress->setRange(0, 0);
    h2h_progress->setTextVisible(false);
    h2h_progress->setMaximumWidth(240);
    // Its place stays when hidden, so that the tables do not jump when a request starts or ends.
    QSizePolicy keep = h2h_progress->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    h2h_progress->setSizePolicy(keep);
    h2h_progress->hide();
    progressTimer = new QTimer(this);
    progressTimer->setInterval(50);
    bar->addWidget(lbl_status, 1);
    bar->addWidget(h2h_progress);
    bar->addWidget(btn_csv);
    bar->addWidget(btn_image);
    layout->addLayout(bar);
}

void HeadToHeadWindow::connectControls()
{
    connect(progressTimer, &QTimer::timeout, this, &HeadToHeadWindow::showProgress);
    connect(btn_csv, &QPushButton::clicked, this, &HeadToHeadWindow::saveCsv);
    connect(btn_image, &QPushButton::clicked, this, &HeadToHeadWindow::saveImage);
    connect(tabs, &QTabWidget::currentChanged, this, &HeadToHeadWindow::updateButtons);
    connect(matchTab, &HeadToHeadMatchTab::decided, this, &HeadToHeadWindow::matchDecided);
    connect(matchTab, &HeadToHeadMatchTab::copied, lbl_status, &QLabel::setText);
    connect(historyTab, &HeadToHeadHistoryTab::status, lbl_status, &QLabel::setText);
    connect(endingsTab, &HeadToHeadEndingsTab::copied, lbl_status, &QLabel::setText);
    connect(endingsTab, &HeadToHeadEndingsTab::saveGamesRequested, this, &HeadToHeadWindow::saveEndedGames);
    connect(this, &HeadToHeadWindow::matchDecided, this, [this](const QString &status) {
        lbl_status->setText(status);
        QApplication::alert(this);
    });
}

// The jobs stop as their helpers go.
HeadToHeadWindow::~HeadToHeadWindow() = default;

bool HeadToHeadWindow::busy() const
{
    return readingOrSaving() || covarianceJob.pending() > 0 || matchTab->reading() || losModel->computing() ||
           matchTab->h2h_llr_path->computing() || endingsTab->computing();
}

void HeadToHeadWindow::cancelRequest()
{
    if (!job) return;
    requestJob.stop();
    job.reset();
    progressTimer->stop();
    h2h_progress->hide();
}

void HeadToHeadWindow::closeEvent(QCloseEvent *event)
{
    // Opening it again reads the PGN anew. The tables stay for a read that fails then, but a large field's
    // covariance, the most of what the window holds, goes: that read computes it again.
    cancelRequest();
    stopCovariance();
    dropCovariance();
    matchTab->stopRead();
    endingsTab->stop();
    QWidget::closeEvent(event);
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
    // A file that cannot be opened or read at all is said at once; one that fails later, from the worker.
    QFile probe(path);
    char first = 0;
    if (!probe.open(QIODevice::ReadOnly) || probe.read(&first, 1) < 0) {
        host.dialogs().message(host.window, Dialogs::Box::Critical, i18n::tr("dlg_pgn_err"), probe.errorString());
        return window;
    }
    probe.close();
    if (!window) window = new HeadToHeadWindow(host);
    // The change column counts from the opening of the window: a window closed and opened again starts anew.
    if (!window->isVisible()) window->historyPath.clear();
    window->ranking = ranking;
    window->show();
    window->raise();
    window->activateWindow();
    // The click always reads the PGN again.
    window->request(true, true);
    return window;
}

Dialogs &HeadToHeadWindow::dialogs() const { return host.dialogs(); }

void HeadToHeadWindow::setRanking(const QList<RankingRecord> &records)
{
    ranking = records;
    refresh();
}

void HeadToHeadWindow::noteRanking()
{
    if (pgnPath != historyPath) {
        historyPath = pgnPath;
        latestElos.clear();
        previousElos.clear();
    }
    if (ranking.isEmpty()) return;
    QHash<QString, double> elos;
    for (const RankingRecord &r : ranking)
        if (!elos.contains(r.name)) elos.insert(r.name, r.elo);
    // The same ranking shown again (sorted, or the window reopened) is no new ranking.
    if (elos == latestElos) return;
    previousElos = latestElos;
    latestElos = elos;
}

void HeadToHeadWindow::refresh()
{
    if (!isVisible()) return;
    request(false);
}

bool HeadToHeadWindow::readingOrSaving() const { return requestJob.active() || exportJob.active(); }

void HeadToHeadWindow::request(bool interactive, bool force)
{
    auto newJob = std::make_shared<Job>();
    // A new PGN, or the same one rewritten, is read again; one that cannot be read now, on a refresh that
    // nobody asked for, leaves the games read before and no box interrupts.
    const QString path = host.pgnPath();
    if (!path.isEmpty() && paths::isRegularFile(path)) {
        const QFileInfo info(path);
        if (force || !games || path != pgnPath || info.size() != pgnSize || info.lastModified() != pgnModified) {
            newJob->scanPath = path;
            newJob->size = info.size();
            // A refresh of the same PGN reads only what was appended, where the file allows it; the
            // click reads it whole.
            if (!force && path == pgnPath) newJob->followFrom = held;
        }
    }
    newJob->held = games ? games : std::make_shared<const headtohead::Tally>();
    newJob->shown = ranking;
    newJob->interactive = interactive;
    newJob->cellFont = crosstable->font();
    newJob->crossHeaderFont = crosstable->horizontalHeader()->font();
    newJob->losHeaderFont = los->horizontalHeader()->font();
    cancelRequest();
    // The covariance of the table shown would be dropped with it: the new request has the threads.
    stopCovariance();
    endingsTab->stop();
    job = newJob;
    h2h_progress->setRange(0, newJob->size > 0 ? 1000 : 0);
    h2h_progress->setValue(0);
    h2h_progress->show();
    progressTimer->start();
    // The job stops through its scan's control, which the progress reads.
    std::shared_ptr<BackgroundJob::Stop> stop(newJob, &newJob->control.stop);
    requestJob.start(
        std::move(stop), [newJob](const BackgroundJob::Stop &stopped) { return prepare(*newJob, stopped); },
        [this](const std::shared_ptr<Prepared> &prepared) { take(prepared); });
}

std::shared_ptr<HeadToHeadWindow::Prepared> HeadToHeadWindow::prepare(Job &job, const BackgroundJob::Stop &stopped)
{
    auto prepared = std::make_shared<Prepared>();
    prepared->interactive = job.interactive;
    prepared->games = job.held;
    if (!job.scanPath.isNull()) {
        const QFileInfo info(job.scanPath);
        prepared->size = info.size();
        prepared->modified = info.lastModified();
        headtohead::FollowRead read =
            headtohead::readFollowing(job.scanPath, job.followFrom, rangescan::Options(), job.control);
        if (stopped) return prepared;
        if (read.ok()) {
            prepared->path = job.scanPath;
            prepared->changing = read.changing;
            prepared->kind = read.kind;
            prepared->held = std::move(read.held);
            prepared->games = prepared->held->games;
        } else {
            prepared->error = read.error;
        }
    }
    if (!prepared->error.isNull() && job.interactive) return prepared;
    prepared->table =
        std::make_shared<headtohead::HeadToHead>(headtohead::HeadToHead::build(*prepared->games, job.shown));
    if (stopped) return prepared;
    // A few rated engines: the covariance costs little, and the table comes with its intervals.
    if (prepared->table->ratedCount() < ASYNC_FROM) {
        prepared->table->setCovariance(
            std::make_shared<const headtohead::RatingCovariance>(headtohead::RatingCovariance::compute(
                prepared->table->ratingInput(), headtohead::RatingCovariance::Limits(), &stopped)));
        prepared->covarianceAttached = true;
    }
    if (stopped) return prepared;
    prepared->columns =
        headtohead::measureColumns(*prepared->table, job.cellFont, job.crossHeaderFont, job.losHeaderFont);
    return prepared;
}

void HeadToHeadWindow::showProgress()
{
    if (!job) return;
    if (job->size > 0)
        h2h_progress->setValue(int(std::min<qint64>(1000, job->control.scanned.load() * 1000 / job->size)));
}

void HeadToHeadWindow::take(const std::shared_ptr<Prepared> &prepared)
{
    // What was shown before goes last on a worker: a large field's tables take longer to free than a frame.
    std::shared_ptr<const headtohead::HeadToHead> shownBefore = current;
    std::shared_ptr<const headtohead::Tally> gamesBefore = games;
    job.reset();
    progressTimer->stop();
    h2h_progress->hide();
    if (!prepared->error.isNull() && prepared->interactive) {
        dialogs().message(host.window, Dialogs::Box::Critical, i18n::tr("dlg_pgn_err"), prepared->error);
        if (!everShown) hide();
        // The tables shown stay: their intervals, stopped for this request, are computed again.
        if (everShown && !current->hasCovariance() && current->ratedCount() >= ASYNC_FROM) startCovariance(current);
        endingsTab->resume();
        return;
    }
    if (!prepared->path.isNull()) {
        pgnPath = prepared->path;
        pgnSize = prepared->size;
        pgnModified = prepared->modified;
        setWindowTitle(i18n::tr("dlg_h2h_title", {{"file", paths::baseName(pgnPath)}}));
        // What the counts cannot say: a file changed so that it was read whole again, a file rewritten
        // while it was read, lines too long to be read.
        held = prepared->held;
        QStringList notes;
        if (prepared->kind == headtohead::ReadKind::Truncated) notes << i18n::tr("status_h2h_read_truncated");
        if (prepared->kind == headtohead::ReadKind::Replaced) notes << i18n::tr("status_h2h_read_replaced");
        if (prepared->kind == headtohead::ReadKind::Rewritten) notes << i18n::tr("status_h2h_read_rewritten");
        if (prepared->changing) notes << i18n::tr("status_h2h_changing");
        if (prepared->games->longLines > 0) notes << i18n::tr("status_long_lines", {{"n", prepared->games->longLines}});
        readNotes = notes.join(u' ');
        lbl_status->setText(readNotes);
    }
    games = prepared->games;
    // The change column compares with the ranking before this one of the PGN now held.
    const QHash<QString, double> before = latestElos;
    noteRanking();
    prepared->table->setPrevious(pgnPath == historyPath ? previousElos : QHash<QString, double>());
    stopCovariance();
    columns = std::move(prepared->columns);
    showTable(prepared->table);
    if (!prepared->covarianceAttached) startCovariance(prepared->table);
    matchTab->setTable(current, games, !prepared->interactive && latestElos != before);
    historyTab->setSource(pgnPath, current->names());
    endingsTab->setGames(games, current->names());
    everShown = true;
    emit dataReady(current);
    releaseOnPool(std::move(shownBefore), std::move(gamesBefore));
}

void HeadToHeadWindow::showTable(std::shared_ptr<const headtohead::HeadToHead> table)
{
    current = std::move(table);
    crossModel->setTable(current);
    losModel->setTable(current);
    chart->setBars(current->chartBars());
    chart->setTitle(paths::baseName(pgnPath) + QStringLiteral(" — ") +
                    QLocale::c().toString(QDate::currentDate(), QStringLiteral("yyyy-MM-dd")));
    updateLabels();
    fitColumns();
    nameViews();
}

void HeadToHeadWindow::updateLabels()
{
    lbl_counted->setText(i18n::tr("lbl_h2h_counted", {{"n", current->counted()}}));
    lbl_left_out->setText(i18n::tr("lbl_h2h_left_out", {{"n", current->leftOut()}}));
    // The pools, and what their intervals are relative to: the anchors where a pool holds any, else its mean.
    const int pools = current->poolCount();
    const int anchored = current->anchoredPoolCount();
    QStringList poolNotes;
    if (pools > 1) poolNotes << i18n::tr("lbl_h2h_pools", {{"n", pools}});
    if (anchored > 0 && anchored == pools)
        poolNotes << i18n::tr("lbl_h2h_relative_anchors");
    else if (anchored > 0)
        poolNotes << i18n::tr("lbl_h2h_relative_mixed", {{"n", anchored}, {"total", pools}});
    else if (pools > 1)
        poolNotes << i18n::tr("lbl_h2h_relative_mean");
    lbl_pools->setText(poolNotes.join(QStringLiteral(" \u00b7 ")));
    lbl_pools->setVisible(!poolNotes.isEmpty());
    const int without = current->rankedWithoutGames();
    lbl_no_games->setText(without > 0 ? i18n::tr("lbl_h2h_no_games", {{"n", without}}) : QString());
    lbl_no_games->setVisible(without > 0);
    lbl_pools->setAccessibleName(lbl_pools->text());
    lbl_no_games->setAccessibleName(lbl_no_games->text());
}

void HeadToHeadWindow::fitColumns()
{
    // The names and headings were measured with the table; what is left are a few fixed columns.
    const QFontMetrics metrics(crosstable->font());
    const int pad = headtohead::ColumnFit::PAD;
    const int n = current->engineCount();
    const bool measured = columns.crossHeadings.size() == n && columns.losHeadings.size() == n;
    // The heading in the language shown now.
    const int nameWidth =
        std::min(std::max(columns.widestName, metrics.horizontalAdvance(i18n::tr("col_engine"))) + pad,
                 headtohead::ColumnFit::NAME_MOST);
    for (QTableView *view : {crosstable, los}) {
        QHeaderView *header = view->horizontalHeader();
        const bool cross = view == crosstable;
        const int fixed = cross ? headtohead::HeadToHead::CROSS_FIXED : headtohead::HeadToHead::LOS_FIXED;
        header->setDefaultSectionSize(cross ? columns.crossCell : columns.losCell);
        header->resizeSection(int(headtohead::CrossColumn::Number), columns.numberWidth);
        header->resizeSection(int(headtohead::CrossColumn::Engine), nameWidth);
        const std::vector<int> &widths = cross ? columns.crossWidths : columns.losWidths;
        if (measured && widths.size() == size_t(n))
            for (int i = 0; i < n; ++i) header->resizeSection(fixed + i, widths[size_t(i)]);
        const QStringList &headings = cross ? columns.crossHeadings : columns.losHeadings;
        (cross ? crossModel : losModel)->setOpponentHeadings(measured ? headings : QStringList());
        // The header measures only some of its sections: two lines, when any heading takes them.
        const bool twoLines = measured && std::any_of(headings.cbegin(), headings.cend(),
                                                      [](const QString &h) { return h.contains(u'\n'); });
        header->setMinimumHeight(twoLines ? twoLineHeaderHeight(header) : 0);
    }
    // The columns after the engine: as wide as their widest cell or their heading (points and games
    // are never wider than their heading).
    for (int c = int(headtohead::CrossColumn::Elo); c < headtohead::HeadToHead::CROSS_FIXED; ++c) {
        const headtohead::CrossColumnInfo &info = headtohead::CROSS_COLUMNS[size_t(c)];
        const int header = metrics.horizontalAdvance(headtohead::crossHeader(info.column));
        const int widest = info.widest ? metrics.horizontalAdvance(QString::fromUtf16(info.widest)) : header;
        crosstable->horizontalHeader()->resizeSection(c, std::max(widest, header) + pad + 4);
    }
}

void HeadToHeadWindow::retranslate()
{
    if (!pgnPath.isEmpty()) setWindowTitle(i18n::tr("dlg_h2h_title", {{"file", paths::baseName(pgnPath)}}));
    tabs->setTabText(0, i18n::tr("grp_h2h_cross"));
    tabs->setTabText(1, i18n::tr("grp_h2h_los"));
    tabs->setTabText(2, i18n::tr("grp_h2h_chart"));
    tabs->setTabText(3, i18n::tr("tab_h2h_match"));
    tabs->setTabText(tabs->indexOf(historyTab), i18n::tr("tab_h2h_history"));
    tabs->setTabText(tabs->indexOf(endingsTab), i18n::tr("tab_h2h_endings"));
    btn_csv->setText(i18n::tr("btn_h2h_csv"));
    btn_image->setText(i18n::tr("btn_h2h_image"));
    for (QPushButton *button : {btn_csv, btn_image})
        button->setAccessibleName(pictographs::withoutPictographs(button->text()));
    lbl_chart->setText(i18n::tr("lbl_h2h_chart"));
    updateLabels();
    matchTab->retranslate();
    historyTab->retranslate();
    endingsTab->retranslate();
    lbl_status->clear();
    crossModel->retranslate();
    losModel->retranslate();
    chart->update();
    nameViews();
}

void HeadToHeadWindow::updateButtons()
{
    const bool chartShown = tabs->currentIndex() == 2;
    const bool historyShown = tabs->currentWidget() == historyTab;
    btn_csv->setEnabled(tabs->currentIndex() < 2 || tabs->currentWidget() == matchTab || historyShown ||
                        tabs->currentWidget() == endingsTab);
    btn_image->setEnabled(chartShown || historyShown);
}

void HeadToHeadWindow::saveCsv()
{
    if (tabs->currentWidget() == matchTab) {
        saveMatchCsv();
        return;
    }
    if (tabs->currentWidget() == historyTab) {
        saveHistoryCsv();
        return;
    }
    if (tabs->currentWidget() == endingsTab) {
        if (!endingsTab->report() || endingsTab->report()->rows.empty()) {
            dialogs().message(this, Dialogs::Box::Information, i18n::tr("dlg_empty"), i18n::tr("dlg_h2h_nothing"));
            return;
        }
        const QString path = dialogs().saveFileName(
            this, i18n::tr("dlg_h2h_save_csv"), paths::joinPath(paths::dirName(pgnPath), QStringLiteral("endings.csv")),
            QStringLiteral("CSV (*.csv)"));
        if (path.isEmpty()) return;
        // The worker shares the report shown, whatever the tab shows next.
        startExport(path, [report = endingsTab->report()](QIODevice &out, const std::atomic<bool> &stop) {
            return headtohead::writeEndingsCsv(out, *report, stop);
        });
        return;
    }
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
    // Taken after the dialog: a run that ended meanwhile has refreshed the tables. The worker holds the
    // table, the shown order and the likelihoods it writes, whatever the window shows next, and writes the
    // records as it makes them.
    startExport(path, model->csvSource().write);
}

void HeadToHeadWindow::saveMatchCsv()
{
    const std::optional<headtohead::MatchReport> &report = matchTab->report();
    if (!report) {
        dialogs().message(this, Dialogs::Box::Information, i18n::tr("dlg_empty"), i18n::tr("dlg_h2h_nothing"));
        return;
    }
    const QString proposed = paths::joinPath(paths::dirName(pgnPath), QStringLiteral("match.csv"));
    const QString path =
        dialogs().saveFileName(this, i18n::tr("dlg_h2h_save_csv"), proposed, QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty()) return;
    // The table as it is once the dialog closes: a few dozen lines, made here and written on the worker.
    const QByteArray bytes = matchTab->report() ? headtohead::matchCsv(*matchTab->report()).toUtf8() : QByteArray();
    startExport(path, [bytes](QIODevice &out, const std::atomic<bool> &) { return textfile::writeFully(out, bytes); });
}

void HeadToHeadWindow::saveEndedGames()
{
    if (!endingsTab->report()) {
        dialogs().message(this, Dialogs::Box::Information, i18n::tr("dlg_empty"), i18n::tr("dlg_h2h_nothing"));
        return;
    }
    const QString path = dialogs().saveFileName(
        this, i18n::tr("dlg_end_save_games"),
        paths::joinPath(paths::dirName(pgnPath), QStringLiteral("abnormal_games.csv")), QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty()) return;
    startExport(path, [report = endingsTab->report()](QIODevice &out, const std::atomic<bool> &stop) {
        return headtohead::writeEndedGamesCsv(out, *report, stop);
    });
}

void HeadToHeadWindow::startExport(const QString &path,
                                   std::function<QString(QIODevice &, const std::atomic<bool> &)> write)
{
    lbl_status->clear();
    exportJob.start(
        [path, write](const BackgroundJob::Stop &stop) {
            // Saved as the other saves are: under a temporary name and renamed at the end, so that a failed
            // or dropped export leaves no file and an older file at the path stays whole until the new one
            // is complete; over the file itself, its bytes put back on a failure, where the folder takes no
            // new file.
            const textfile::SaveResult saved = textfile::save(
                path, [&](QIODevice &out) { return write(out, stop); }, &stop);
            return saved.ok() ? QString() : textfile::reasonText(saved);
        },
        [this, path](const QString &error) { exportFinished(error, path); });
}

void HeadToHeadWindow::exportFinished(const QString &error, const QString &path)
{
    if (!error.isNull())
        dialogs().message(this, Dialogs::Box::Critical, i18n::tr("dlg_save_err"),
                          i18n::tr("dlg_h2h_save_err_d", {{"path", path}, {"msg", error}}));
    else
        lbl_status->setText(i18n::tr("status_h2h_saved", {{"file", paths::baseName(path)}}));
    emit exportDone();
}

void HeadToHeadWindow::saveImage()
{
    if (tabs->currentWidget() == historyTab) {
        saveHistoryImage();
        return;
    }
    if (chart->bars().isEmpty()) {
        dialogs().message(this, Dialogs::Box::Information, i18n::tr("dlg_empty"), i18n::tr("dlg_h2h_nothing"));
        return;
    }
    const QString proposed = paths::joinPath(paths::dirName(pgnPath), QStringLiteral("elo_chart.png"));
    const QString path =
        dialogs().saveFileName(this, i18n::tr("dlg_h2h_save_image"), proposed, QStringLiteral("PNG (*.png)"));
    if (path.isEmpty()) return;
    // The whole chart, the rows scrolled out of sight included, painted and encoded on the worker.
    const QImage::Format format = QImage::Format_RGB32;
    const QSize size = chart->size();
    const QList<headtohead::ChartBar> bars = chart->bars();
    const QString title = chart->title();
    const QFont font = chart->font();
    startExport(path, [size, bars, title, font, format](QIODevice &out, const std::atomic<bool> &stop) {
        QImage image(size, format);
        if (!image.isNull()) {
            QPainter painter(&image);
            painter.setFont(font);
            HeadToHeadChart::paint(painter, bars, title, QRect(QPoint(0, 0), size), QRect(QPoint(0, 0), size));
        }
        if (stop) return QString();
        return HeadToHeadChart::writePng(image, out);
    });
}

void HeadToHeadWindow::saveHistoryCsv()
{
    if (historyTab->model()->snapshotCount() == 0 || historyTab->model()->tickedCount() == 0) {
        dialogs().message(this, Dialogs::Box::Information, i18n::tr("dlg_empty"), i18n::tr("dlg_h2h_nothing"));
        return;
    }
    const QString proposed = paths::joinPath(paths::dirName(pgnPath), QStringLiteral("elo_history.csv"));
    const QString path =
        dialogs().saveFileName(this, i18n::tr("dlg_h2h_save_csv"), proposed, QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty()) return;
    startExport(path, historyTab->model()->csvWriter());
}

void HeadToHeadWindow::saveHistoryImage()
{
    const headtohead::HistoryPicture picture = historyTab->h2h_history->picture();
    if (picture.empty()) {
        dialogs().message(this, Dialogs::Box::Information, i18n::tr("dlg_empty"), i18n::tr("dlg_h2h_nothing"));
        return;
    }
    const QString proposed = paths::joinPath(paths::dirName(pgnPath), QStringLiteral("elo_history.png"));
    const QString path =
        dialogs().saveFileName(this, i18n::tr("dlg_h2h_save_image"), proposed, QStringLiteral("PNG (*.png)"));
    if (path.isEmpty()) return;
    const QSize size = historyTab->h2h_history->size().expandedTo(historyTab->h2h_history->sizeHint());
    const QFont font = historyTab->h2h_history->font();
    startExport(path, [size, picture, font](QIODevice &out, const std::atomic<bool> &stop) {
        QImage image(size, QImage::Format_RGB32);
        if (!image.isNull()) {
            QPainter painter(&image);
            painter.setFont(font);
            HistoryChart::paint(painter, picture, QRect(QPoint(0, 0), size));
        }
        if (stop) return QString();
        return HeadToHeadChart::writePng(image, out);
    });
}
