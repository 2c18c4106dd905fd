// What the parts of the rating covariance share, private to them.
#pragma once

#include <atomic>

namespace headtohead {

inline bool stopped(const std::atomic<bool> *stop) { return stop && stop->load(std::memory_order_relaxed); }

} // namespace headtohead
