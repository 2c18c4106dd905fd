// The background-job helper: the newest job's result reaches its context on the GUI thread; an older
// one, a stopped one and one whose context is gone are dropped, and their work is told to stop; what is
// let go of on the pool, a dropped result among it, is freed there.
#include "common/job.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

namespace {

// What happens while the first job's work is held on its gate.
enum class Meanwhile { Nothing, NewerJob, Stop, ContextDestroyed, OwnerDestroyed };

// A context that owns its job, as a window owns its own.
class Owner : public QObject {
public:
    BackgroundJob job{this};
};

// A job's work held until its gate opens; it reports the token it was given and what it saw of it.
struct Held {
    QSemaphore gate;
    QSemaphore started;
    std::atomic<bool> sawStop{false};
    const BackgroundJob::Stop *token = nullptr;
};

// Opens a gate when it goes, so that a failed check leaves no work held for the next case to wait for.
struct Opener {
    Held &held;
    ~Opener() { held.gate.release(); }
};

// The work of a held job: it waits for its gate, then returns `value` whatever the token says, so that
// only the helper can drop its result.
auto heldWork(const std::shared_ptr<Held> &held, int value)
{
    return [held, value](const BackgroundJob::Stop &stop) {
        held->token = &stop;
        held->started.release();
        held->gate.acquire();
        held->sawStop = stop.load();
        return value;
    };
}

// Every job done and every hand-back delivered: no wait for something that should not arrive.
void settle()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
}

} // namespace

class TestJob : public QObject {
    Q_OBJECT

private slots:
    void delivery_data()
    {
        QTest::addColumn<Meanwhile>("meanwhile");
        QTest::addColumn<std::vector<int>>("delivered");
        QTest::addColumn<bool>("firstStopped");
        QTest::newRow("alone: delivered") << Meanwhile::Nothing << std::vector<int>{1} << false;
        QTest::newRow("a newer job: only the newer delivered") << Meanwhile::NewerJob << std::vector<int>{2} << true;
        QTest::newRow("stopped: dropped") << Meanwhile::Stop << std::vector<int>{} << true;
        QTest::newRow("context destroyed: dropped") << Meanwhile::ContextDestroyed << std::vector<int>{} << true;
        QTest::newRow("owner destroyed with its job: dropped")
            << Meanwhile::OwnerDestroyed << std::vector<int>{} << true;
    }

    void delivery()
    {
        QFETCH(Meanwhile, meanwhile);
        QFETCH(std::vector<int>, delivered);
        QFETCH(bool, firstStopped);
        auto context = std::make_unique<QObject>();
        auto standalone = std::make_unique<BackgroundJob>(context.get());
        auto owner = std::make_unique<Owner>();
        BackgroundJob &job = meanwhile == Meanwhile::OwnerDestroyed ? owner->job : *standalone;
        std::vector<int> got;
        std::vector<Qt::HANDLE> threads;
        const auto deliver = [&](int value) {
            got.push_back(value);
            threads.push_back(QThread::currentThreadId());
        };
        auto first = std::make_shared<Held>();
        const Opener opener{*first};
        job.start(heldWork(first, 1), deliver);
        first->started.acquire();
        QVERIFY(job.active());
        switch (meanwhile) {
        case Meanwhile::Nothing: break;
        case Meanwhile::NewerJob: job.start([](const BackgroundJob::Stop &) { return 2; }, deliver); break;
        case Meanwhile::Stop: job.stop(); break;
        case Meanwhile::ContextDestroyed: context.reset(); break;
        case Meanwhile::OwnerDestroyed: owner.reset(); break;
        }
        // Told before its work returns, read by the work itself.
        QCOMPARE(first->token->load(), firstStopped);
        first->gate.release();
        settle();
        QCOMPARE(first->sawStop.load(), firstStopped);
        QCOMPARE(got, delivered);
        for (Qt::HANDLE thread : threads) QCOMPARE(thread, QThread::currentThreadId());
        QCOMPARE(standalone->pending(), 0);
        QVERIFY(!standalone->active());
    }

    void stoppedAfterItsWorkReturned()
    {
        // Stopped once its work had returned, before the hand-back: still dropped, since a newer job may
        // by then run for the same purpose.
        QObject context;
        BackgroundJob job(&context);
        int got = 0;
        job.start([](const BackgroundJob::Stop &) { return 7; }, [&](int value) { got = value; });
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(job.pending(), 1);
        job.stop();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(got, 0);
        QCOMPARE(job.pending(), 0);
    }

    void nothingStartsOnceTheContextIsGone()
    {
        auto context = std::make_unique<QObject>();
        BackgroundJob job(context.get());
        context.reset();
        std::atomic<bool> ran{false};
        bool delivered = false;
        job.start(
            [&ran](const BackgroundJob::Stop &) {
                ran = true;
                return 1;
            },
            [&delivered](int) { delivered = true; });
        QVERIFY(!job.active());
        settle();
        QVERIFY(!ran);
        QVERIFY(!delivered);
        QCOMPARE(job.pending(), 0);
    }

    void ownTokenAndPending()
    {
        // A token of the caller's is the one the work reads and the one stopped; pending counts every
        // job until it has handed back, the stopped ones too.
        QObject context;
        BackgroundJob job(&context);
        auto control = std::make_shared<std::pair<int, BackgroundJob::Stop>>(0, false);
        auto held = std::make_shared<Held>();
        const Opener opener{*held};
        job.start(std::shared_ptr<BackgroundJob::Stop>(control, &control->second), heldWork(held, 1), [](int) {});
        held->started.acquire();
        QCOMPARE(held->token, &control->second);
        auto second = std::make_shared<Held>();
        const Opener secondOpener{*second};
        std::vector<int> got;
        job.start(heldWork(second, 2), [&](int value) { got.push_back(value); });
        QVERIFY(control->second.load());
        second->started.acquire();
        QCOMPARE(job.pending(), 2);
        QVERIFY(job.active());
        held->gate.release();
        second->gate.release();
        settle();
        QCOMPARE(got, std::vector<int>{2});
        QCOMPARE(job.pending(), 0);
        QVERIFY(!job.active());
    }

    // Freed on a worker, never on the calling thread: handed over by its last owners, or a stopped job's
    // result that nobody takes.
    void freedOnThePool_data()
    {
        QTest::addColumn<bool>("dropped");
        QTest::newRow("let go of by its owners") << false;
        QTest::newRow("a stopped job's result") << true;
    }

    void freedOnThePool()
    {
        QFETCH(bool, dropped);
        auto freedOn = std::make_shared<std::atomic<Qt::HANDLE>>(nullptr);
        const auto tracked = [freedOn] {
            return std::shared_ptr<int>(new int(5), [freedOn](int *p) {
                *freedOn = QThread::currentThreadId();
                delete p;
            });
        };
        QObject context;
        BackgroundJob job(&context);
        if (dropped) {
            auto held = std::make_shared<Held>();
            const Opener opener{*held};
            bool delivered = false;
            job.start(
                [held, tracked](const BackgroundJob::Stop &) {
                    held->gate.acquire();
                    return tracked();
                },
                [&delivered](const std::shared_ptr<int> &) { delivered = true; });
            job.stop();
            held->gate.release();
            QThreadPool::globalInstance()->waitForDone();
            QCOMPARE(freedOn->load(), Qt::HANDLE(nullptr)); // the result waits for its hand-back
            QCoreApplication::sendPostedEvents();
            QVERIFY(!delivered);
        } else {
            std::shared_ptr<int> first = tracked();
            std::shared_ptr<int> second = first;
            releaseOnPool(std::move(first), std::move(second));
            QVERIFY(!first && !second);
        }
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(freedOn->load() != nullptr);
        QVERIFY(freedOn->load() != QThread::currentThreadId());
    }
};

QTEST_GUILESS_MAIN(TestJob)
#include "tst_job.moc"
