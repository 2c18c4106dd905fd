// The bookkeeping of a background job on the GUI thread: which job is the newest, and its stop token; and
// the heap's free pages given back.
#include "common/job.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

BackgroundJob::BackgroundJob(QObject *context)
    : state(std::make_shared<State>())
{
    state->context = context;
    // A context that goes before this object (one that does not own it) stops its job as well.
    contextGone = QObject::connect(context, &QObject::destroyed, [weak = std::weak_ptr<State>(state)] {
        if (const std::shared_ptr<State> s = weak.lock(); s && s->stop) {
            *s->stop = true;
            s->stop.reset();
        }
    });
}

BackgroundJob::~BackgroundJob()
{
    QObject::disconnect(contextGone);
    stop();
}

void BackgroundJob::stop()
{
    if (!state->stop) return;
    *state->stop = true;
    state->stop.reset();
}

bool BackgroundJob::handedBack(const std::shared_ptr<State> &state, const Stop &stop)
{
    if (!state) return false;
    --state->pending;
    if (state->stop.get() != &stop) return false;
    state->stop.reset();
    return true;
}
