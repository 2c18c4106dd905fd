// The run's snapshot and its words in the status bar.
#include "history/runhistory.h"

#include "history/historystore.h"
#include "i18n/catalogue.h"
#include "results/rankingrecord.h"

#include <QEvent>
#include <QLocale>
#include <QPointer>
#include <QStatusBar>
#include <QWidget>

namespace runhistory {

namespace {

history::Store *storeOf(QWidget *window, QStatusBar *status)
{
    // Asked before Store::of(), which makes the store when there is none. The connection is thus
    // made once per store, and a message is not shown twice.
    const bool made = !window->findChild<history::Store *>(QStringLiteral("history_store"), Qt::FindDirectChildrenOnly);
    history::Store *store = history::Store::of(window);
    if (made && status)
        QObject::connect(store, &history::Store::setAside, status, [status](const QString &, const QString &aside) {
            status->showMessage(i18n::tr("status_history_aside", {{"file", aside}}));
        });
    return store;
}

// Notes the window's close: a snapshot whose history is read after it says nothing in the status, for
// the window has ended its work.
class CloseWatch : public QObject {
public:
    // A child of the window, so it goes when the window goes, and watchOf() finds it again by its
    // object name.
    explicit CloseWatch(QWidget *window)
        : QObject(window)
    {
        setObjectName(QStringLiteral("history_close_watch"));
        window->installEventFilter(this);
    }
    bool closed = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close) closed = true;
        // A window shown again after its close takes messages again.
        if (event->type() == QEvent::Show) closed = false;
        // Lets the event pass on to the window.
        return false;
    }
};

CloseWatch *watchOf(QWidget *window)
{
    if (auto *watch =
            window->findChild<CloseWatch *>(QStringLiteral("history_close_watch"), Qt::FindDirectChildrenOnly))
        return watch;
    return new CloseWatch(window);
}

} // namespace

// The store is connected to the status before the reading starts, so a damaged file found by this
// very reading is reported. An empty path still sets up the store and the watch.
void attach(QWidget *window, QStatusBar *status, const QString &pgn)
{
    history::Store *store = storeOf(window, status);
    watchOf(window);
    if (!pgn.isEmpty()) store->load(pgn);
}

// The first snapshot has nothing to compare with and gets a text of its own. Otherwise 150 games
// after 120 give n = 30. The time is turned from UTC into local time.
QString statusEnding(const std::optional<qint64> &previousGames, qint64 games, const QDateTime &time)
{
    const QString at = QLocale::c().toString(time.toLocalTime(), QStringLiteral("HH:mm:ss"));
    if (!previousGames) return i18n::tr("status_history_first", {{"time", at}});
    return i18n::tr("status_history_since", {{"n", games - *previousGames}, {"time", at}});
}

// The snapshot may be added long after this returns, when its history must be read first. The
// callback therefore holds guarded pointers, which turn null if the window is destroyed meanwhile.
void note(QWidget *window, QStatusBar *status, const QString &pgn, const QList<ResultRecord> &records)
{
    QList<RankingRecord> ranking;
    ranking.reserve(records.size());
    for (const ResultRecord &r : records) ranking.append(ranking::recordOf(r));
    // Taken before add(), so the callback can tell whether the bar still shows this run's message.
    const QString shown = status->currentMessage();
    storeOf(window, status)
        ->add(pgn, ranking, QDateTime::currentDateTimeUtc(),
              [status = QPointer<QStatusBar>(status), watch = QPointer<CloseWatch>(watchOf(window)),
               shown](const history::Added &added) {
                  // A message that came meanwhile is about something newer; a
                  // window closed meanwhile shows nothing more.
                  if (!status || !watch || watch->closed || status->currentMessage() != shown) return;
                  status->showMessage(shown + QStringLiteral("  ·  ") +
                                      statusEnding(added.previousGames, added.games, added.time));
              });
}

} // namespace runhistory
