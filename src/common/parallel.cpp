// The fork-join over the shared pool: helpers as runnables owned here, withdrawn when they have not
// started by the time the calling thread is done, so the wait never depends on a free pool thread.
#include "common/parallel.h"

#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace parallel {

namespace {

// What the calling thread waits for: the helpers still queued or running.
struct Pending {
    std::mutex mutex;
    std::condition_variable done;
    int count = 0;

    void release()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (--count == 0) done.notify_all();
    }
};

class Helper : public QRunnable {
public:
    Helper(const std::function<void()> &work, Pending &pending)
        : work(work)
        , pending(pending)
    {
        setAutoDelete(false);
    }
    void run() override
    {
        work();
        pending.release();
    }

private:
    const std::function<void()> &work;
    Pending &pending;
};

} // namespace

int threadBudget() { return std::clamp(QThread::idealThreadCount(), 1, 8); }

void join(int threads, const std::function<void()> &work)
{
    if (threads <= 1) {
        work();
        return;
    }
    QThreadPool *pool = QThreadPool::globalInstance();
    Pending pending;
    pending.count = threads - 1;
    std::vector<std::unique_ptr<Helper>> helpers;
    helpers.reserve(size_t(threads - 1));
    for (int t = 1; t < threads; ++t) {
        helpers.push_back(std::make_unique<Helper>(work, pending));
        pool->start(helpers.back().get());
    }
    work();
    // A helper taken back never ran; any other has started and releases its count when it ends.
    for (const std::unique_ptr<Helper> &helper : helpers)
        if (pool->tryTake(helper.get())) pending.release();
    std::unique_lock<std::mutex> lock(pending.mutex);
    pending.done.wait(lock, [&pending] { return pending.count == 0; });
}

void forEach(std::size_t count, int threads, const std::function<void(std::size_t)> &work)
{
    std::atomic<std::size_t> next{0};
    join(int(std::min<std::size_t>(std::size_t(std::max(threads, 1)), std::max<std::size_t>(count, 1))), [&] {
        for (std::size_t i = next++; i < count; i = next++) work(i);
    });
}

} // namespace parallel
