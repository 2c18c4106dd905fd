// The fork-join of every parallel loop: each item done once, and a loop that still ends when the shared
// pool has no thread to give, from any thread, a pool task's included.
#include "common/parallel.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace {

// Holds every thread of the shared pool but `free` until released.
class BusyPool {
public:
    explicit BusyPool(int free)
        : held(std::max(QThreadPool::globalInstance()->maxThreadCount() - free, 0))
    {
        for (int i = 0; i < held; ++i) {
            QThreadPool::globalInstance()->start([gate = gate, started = started] {
                started->release();
                gate->acquire();
            });
        }
        started->acquire(held);
    }
    ~BusyPool()
    {
        gate->release(held);
        QThreadPool::globalInstance()->waitForDone();
    }

private:
    const std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
    const std::shared_ptr<QSemaphore> started = std::make_shared<QSemaphore>();
    const int held;
};

std::vector<int> hits(std::size_t count, int threads)
{
    std::vector<std::atomic<int>> counted(count);
    parallel::forEach(count, threads, [&](std::size_t i) { ++counted[i]; });
    std::vector<int> out;
    for (const std::atomic<int> &c : counted) out.push_back(c.load());
    return out;
}

} // namespace

class TestParallel : public QObject {
    Q_OBJECT

private slots:
    void budget()
    {
        QVERIFY(parallel::threadBudget() >= 1);
        QVERIFY(parallel::threadBudget() <= 8);
        QVERIFY(parallel::threadBudget() <= std::max(QThread::idealThreadCount(), 1));
    }

    void eachItemOnce_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("threads");
        QTest::newRow("nothing to do") << 0 << 8;
        QTest::newRow("one item, many threads") << 1 << 8;
        QTest::newRow("fewer items than threads") << 5 << 8;
        QTest::newRow("one thread") << 1000 << 1;
        QTest::newRow("no thread asked for") << 100 << 0;
        QTest::newRow("many items") << 100000 << 8;
        QTest::newRow("more threads than the pool") << 1000 << 64;
    }
    void eachItemOnce()
    {
        QFETCH(int, count);
        QFETCH(int, threads);
        QCOMPARE(hits(std::size_t(count), threads), std::vector<int>(std::size_t(count), 1));
    }

    // No helper can start: the calling thread does every item and the loop ends, on the GUI-less main
    // thread and inside a pool task alike (a join that waited for its queued helpers would hang here).
    void busyPool_data()
    {
        QTest::addColumn<bool>("inPoolTask");
        QTest::newRow("from the main thread") << false;
        QTest::newRow("from a pool task") << true;
    }
    void busyPool()
    {
        QFETCH(bool, inPoolTask);
        BusyPool busy(inPoolTask ? 1 : 0);
        std::vector<int> got;
        const auto loop = [&got] { got = hits(500, 8); };
        if (inPoolTask) {
            QSemaphore done;
            QThreadPool::globalInstance()->start([&] {
                loop();
                done.release();
            });
            QVERIFY(done.tryAcquire(1, 60000));
        } else {
            loop();
        }
        QCOMPARE(got, std::vector<int>(500, 1));
    }

    // Loops inside the items of a loop, on every pool thread at once: all end, each item once.
    void nested()
    {
        std::vector<std::atomic<int>> counted(64 * 64);
        parallel::forEach(64, 8, [&](std::size_t outer) {
            parallel::forEach(64, 8, [&](std::size_t inner) { ++counted[outer * 64 + inner]; });
        });
        for (const std::atomic<int> &c : counted) QCOMPARE(c.load(), 1);
    }
};

QTEST_GUILESS_MAIN(TestParallel)
#include "tst_parallel.moc"
