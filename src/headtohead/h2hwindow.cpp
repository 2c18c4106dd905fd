// Building the head-to-head window, reading the PGN and the ranking into it, and its two exports.
#include "headtohead/h2hwindow.h"

#include "app/dialogs.h"
#include "common/paths.h"
#include "common/textfile.h"
#include "headtohead/h2hchart.h"
#include "headtohead/h2hmodels.h"
#include "i18n/catalogue.h"
#include "results/resultsexport.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QThreadPool>
#include <QTimer>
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

// A request on its worker: what it reads and how far it got, shared with the window until it ends.
struct HeadToHeadWindow::Job {
    headtohead::ScanControl control;
    qint64 size = 0; // the bytes to scan; 0 when the games held are used
};

// A request's outcome, made whole on the worker.
struct HeadToHeadWindow::Prepared {
    QString path; // the PGN read, or null when the games held were used
    qint64 size = -1;
    QDateTime modified;
    QString error; // a read failure; null on success
    bool interactive = false;
    std::shared_ptr<const headtohead::Tally> games;
    std::shared_ptr<const headtohead::HeadToHead> table;
};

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
    connect(progressTimer, &QTimer::timeout, this, &HeadToHeadWindow::showProgress);
    bar->addWidget(lbl_status, 1);
    bar->addWidget(h2h_progress);
    bar->addWidget(btn_csv);
    bar->addWidget(btn_image);
    layout->addLayout(bar);

    connect(btn_csv, &QPushButton::clicked, this, &HeadToHeadWindow::saveCsv);
    connect(btn_image, &QPushButton::clicked, this, &HeadToHeadWindow::saveImage);
    connect(tabs, &QTabWidget::currentChanged, this, &HeadToHeadWindow::updateButtons);
    retranslate();
    updateButtons();
}

HeadToHeadWindow::~HeadToHeadWindow()
{
    if (job) job->control.stop = true;
    if (exportStop) *exportStop = true;
}

void HeadToHeadWindow::cancelRequest()
{
    if (!job) return;
    job->control.stop = true;
    job.reset();
    ++generation;
    progressTimer->stop();
    h2h_progress->hide();
}

void HeadToHeadWindow::closeEvent(QCloseEvent *event)
{
    // Opening it again reads the PGN anew.
    cancelRequest();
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

void HeadToHeadWindow::refresh()
{
    if (!isVisible()) return;
    request(false);
}

bool HeadToHeadWindow::isBusy() const { return job != nullptr || exportStop != nullptr; }

void HeadToHeadWindow::request(bool interactive, bool force)
{
    // A new PGN, or the same one rewritten, is read again; one that cannot be read now, on a refresh that
    // nobody asked for, leaves the games read before and no box interrupts.
    const QString path = host.pgnPath();
    QString scanPath;
    qint64 size = 0;
    if (!path.isEmpty() && paths::isRegularFile(path)) {
        const QFileInfo info(path);
        if (force || !games || path != pgnPath || info.size() != pgnSize || info.lastModified() != pgnModified) {
            scanPath = path;
            size = info.size();
        }
    }
    cancelRequest();
    auto newJob = std::make_shared<Job>();
    newJob->size = size;
    job = newJob;
    const quint64 mine = ++generation;
    h2h_progress->setRange(0, size > 0 ? 1000 : 0);
    h2h_progress->setValue(0);
    h2h_progress->show();
    progressTimer->start();

    QPointer<HeadToHeadWindow> self(this);
    auto held = games ? games : std::make_shared<const headtohead::Tally>();
    const QList<RankingRecord> shown = ranking;
    QThreadPool::globalInstance()->start([self, newJob, mine, scanPath, held, shown, interactive] {
        auto prepared = std::make_shared<Prepared>();
        prepared->interactive = interactive;
        prepared->games = held;
        if (!scanPath.isNull()) {
            const QFileInfo info(scanPath);
            prepared->size = info.size();
            prepared->modified = info.lastModified();
            headtohead::ScanOutcome scan =
                headtohead::scanGamesFromFile(scanPath, rangescan::Options(), newJob->control);
            if (newJob->control.stop) return;
            if (scan.ok()) {
                prepared->path = scanPath;
                prepared->games = std::make_shared<const headtohead::Tally>(std::move(scan.tally));
            } else {
                prepared->error = scan.error;
            }
        }
        if (prepared->error.isNull() || !interactive)
            prepared->table =
                std::make_shared<const headtohead::HeadToHead>(headtohead::HeadToHead::build(*prepared->games, shown));
        if (newJob->control.stop) return;
        // Handed over on the GUI thread, where `self` is read: dropped when the window is gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, mine, prepared] {
                if (self) self->take(mine, prepared);
            },
            Qt::QueuedConnection);
    });
}

void HeadToHeadWindow::showProgress()
{
    if (!job) return;
    if (job->size > 0)
        h2h_progress->setValue(int(std::min<qint64>(1000, job->control.scanned.load() * 1000 / job->size)));
}

void HeadToHeadWindow::take(quint64 mine, const std::shared_ptr<Prepared> &prepared)
{
    if (mine != generation) return; // a newer request runs
    job.reset();
    progressTimer->stop();
    h2h_progress->hide();
    if (!prepared->error.isNull() && prepared->interactive) {
        dialogs().message(host.window, Dialogs::Box::Critical, i18n::tr("dlg_pgn_err"), prepared->error);
        if (!everShown) hide();
        return;
    }
    if (!prepared->path.isNull()) {
        pgnPath = prepared->path;
        pgnSize = prepared->size;
        pgnModified = prepared->modified;
        setWindowTitle(i18n::tr("dlg_h2h_title", {{"file", paths::baseName(pgnPath)}}));
    }
    games = prepared->games;
    current = prepared->table;
    crossModel->setTable(current);
    losModel->setTable(current);
    chart->setBars(current->chartBars());
    lbl_counted->setText(i18n::tr("lbl_h2h_counted", {{"n", current->counted()}}));
    lbl_left_out->setText(i18n::tr("lbl_h2h_left_out", {{"n", current->leftOut()}}));
    fitColumns();
    everShown = true;
    emit dataReady();
}

void HeadToHeadWindow::fitColumns()
{
    // Measured from texts rather than from every cell, so that hundreds of columns cost nothing.
    const QFontMetrics metrics(crosstable->font());
    const int pad = 18;
    int nameWidth = metrics.horizontalAdvance(i18n::tr("col_engine"));
    for (const QString &name : current->shownNames()) nameWidth = std::max(nameWidth, metrics.horizontalAdvance(name));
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
    // Taken after the dialog: a run that ended meanwhile has refreshed the tables. The worker holds the
    // table it writes, whatever the window shows next.
    const QStringList headers = model->headers();
    const std::shared_ptr<const headtohead::HeadToHead> table = current;
    startExport(path, [headers, table, superiority](QIODevice &out, const std::atomic<bool> &stop) {
        if (out.write(resultsexport::csvRecord(headers)) < 0) return out.errorString();
        for (int r = 0; r < table->engineCount(); ++r) {
            if (stop) return QString();
            const QByteArray record = resultsexport::csvRecord(superiority ? table->losRow(r) : table->crossRow(r));
            if (out.write(record) != record.size()) return out.errorString();
        }
        return QString();
    });
}

void HeadToHeadWindow::startExport(const QString &path,
                                   std::function<QString(QIODevice &, const std::atomic<bool> &)> write)
{
    if (exportStop) *exportStop = true;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    exportStop = stop;
    const quint64 mine = ++exportGeneration;
    lbl_status->clear();
    QPointer<HeadToHeadWindow> self(this);
    QThreadPool::globalInstance()->start([self, stop, mine, path, write] {
        // Written under a temporary name and renamed at the end: a failed or dropped export leaves no
        // file, and an older file at the path stays whole until the new one is complete.
        QSaveFile file(path);
        QString error;
        if (!file.open(QIODevice::WriteOnly)) {
            error = file.errorString();
        } else {
            error = write(file, *stop);
            if (!error.isNull() || *stop)
                file.cancelWriting();
            else if (!file.commit())
                error = file.errorString();
        }
        if (*stop) return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, mine, error, path] {
                if (self) self->exportFinished(mine, error, path);
            },
            Qt::QueuedConnection);
    });
}

void HeadToHeadWindow::exportFinished(quint64 mine, const QString &error, const QString &path)
{
    if (mine != exportGeneration) return;
    exportStop.reset();
    if (!error.isNull())
        dialogs().message(this, Dialogs::Box::Critical, i18n::tr("dlg_save_err"), error);
    else
        lbl_status->setText(i18n::tr("status_h2h_saved", {{"file", paths::baseName(path)}}));
    emit exportDone();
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
    // The whole chart, the rows scrolled out of sight included, painted and encoded on the worker.
    const QImage::Format format = QImage::Format_RGB32;
    const QSize size = chart->size();
    const QList<headtohead::ChartBar> bars = chart->bars();
    const QFont font = chart->font();
    startExport(path, [size, bars, font, format](QIODevice &out, const std::atomic<bool> &stop) {
        QImage image(size, format);
        if (!image.isNull()) {
            QPainter painter(&image);
            painter.setFont(font);
            HeadToHeadChart::paint(painter, bars, QRect(QPoint(0, 0), size), QRect(QPoint(0, 0), size));
        }
        if (stop) return QString();
        // An image that cannot be encoded is a failed save, never an empty file reported as saved.
        QImageWriter writer(&out, "PNG");
        return writer.write(image) ? QString() : writer.errorString();
    });
}
