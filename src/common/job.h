// One kind of background job of a context object: run on the shared pool with a stop token, its result
// handed to the context on the GUI thread, and only if it is still the newest job of its kind; and large
// results let go of on the pool.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

// Gives the pages that the heap holds free back to the system: the C library keeps much of what its
// arenas had (a large field's structures freed by many threads), and the resident memory would not show
// that it went. Tens of milliseconds after a large free: for workers, never the GUI thread.
void returnFreedMemory();

// Lets go of `held` on the shared pool: where these are the last owners, what they own is freed on a worker
// rather than on the calling thread (freeing a large field's tables holds a thread for longer than the GUI
// thread may be held).
template <class... T> void releaseOnPool(std::shared_ptr<T>... held)
{
    QThreadPool::globalInstance()->start([all = std::make_tuple(std::move(held)...)]() mutable {
        std::apply([](auto &...p) { (p.reset(), ...); }, all);
        returnFreedMemory();
    });
}

// Starting a job stops the one before it, as does stop(), the destruction of the context or of this
// object. A stopped job runs on until its work returns (the work should read the token and return early)
// and its result is dropped, even when it was complete. The pool is never waited for: nothing of the
// context is reached from the worker, so a context may go while its job still runs.
class BackgroundJob {
public:
    using Stop = std::atomic<bool>;

    // Created and used on the GUI thread, the thread of `context`.
    explicit BackgroundJob(QObject *context);
    ~BackgroundJob();
    BackgroundJob(const BackgroundJob &) = delete;
    BackgroundJob &operator=(const BackgroundJob &) = delete;

    // Runs `work(stop)` on the shared pool, then `deliver(result)` on the GUI thread if the job is still
    // the newest, not stopped, and the context lives; nothing once the context is gone.
    template <class Work, class Deliver> void start(Work work, Deliver deliver)
    {
        start(std::make_shared<Stop>(false), std::move(work), std::move(deliver));
    }
    // The same with a token of the caller's, one per job, for a job whose control holds its own
    // (shared_ptr's aliasing constructor points into it). Only this object sets it.
    template <class Work, class Deliver> void start(std::shared_ptr<Stop> stop, Work work, Deliver deliver);

    // Stops the newest job, if it runs: its result is dropped.
    void stop();
    // The newest job runs: neither delivered nor stopped.
    bool active() const { return state->stop != nullptr; }
    // The jobs whose workers have not handed back yet, stopped ones included.
    int pending() const { return state->pending; }

private:
    // Read and written on the GUI thread only; the workers hold it weakly, to hand back.
    struct State {
        QPointer<QObject> context;
        // The token of the newest job while it runs; null once it is delivered or stopped, or its context
        // is gone. A job is the newest and not stopped exactly while its token is this one.
        std::shared_ptr<Stop> stop;
        int pending = 0;
    };
    // Counts the hand-back of the job of `stop`, and says whether its result is to be delivered.
    static bool handedBack(const std::shared_ptr<State> &state, const Stop &stop);

    std::shared_ptr<State> state;
    QMetaObject::Connection contextGone;
};

template <class Work, class Deliver> void BackgroundJob::start(std::shared_ptr<Stop> stop, Work work, Deliver deliver)
{
    using Result = std::decay_t<std::invoke_result_t<Work &, const Stop &>>;
    this->stop();
    if (!state->context) return;
    state->stop = stop;
    ++state->pending;
    QThreadPool::globalInstance()->start([weak = std::weak_ptr<State>(state), stop = std::move(stop),
                                          work = std::move(work), deliver = std::move(deliver)]() mutable {
        auto result = std::make_shared<Result>(work(std::as_const(*stop)));
        // Posted to the application, which outlives every context: the state, read on the GUI thread
        // only, says there whether anyone still waits for the result.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, stop, result, deliver = std::move(deliver)]() mutable {
                if (handedBack(weak.lock(), *stop))
                    deliver(std::move(*result));
                else
                    releaseOnPool(std::move(result)); // a dropped result can be a large one
            },
            Qt::QueuedConnection);
    });
}
