// What the parts of the rating covariance share, private to them.
#pragma once

#include <atomic>
#include <cmath>
#include <cstddef>

namespace headtohead {

inline bool stopped(const std::atomic<bool> *stop) { return stop && stop->load(std::memory_order_relaxed); }

// Row i of the Cholesky factor L of the n × n row-major matrix `a` (lower triangle read), in place, rows
// above it factored already; rows are contiguous, so each inner sum is a dot product of two rows. False when
// the pivot is not positive (the matrix is not positive definite in floating point).
inline bool choleskyRow(double *a, size_t n, size_t i)
{
    double *ri = a + i * n;
    for (size_t j = 0; j <= i; ++j) {
        const double *rj = a + j * n;
        double sum = ri[j];
        for (size_t k = 0; k < j; ++k) sum -= ri[k] * rj[k];
        if (j == i) {
            if (!(sum > 0.0) || !std::isfinite(sum)) return false;
            ri[i] = std::sqrt(sum);
        } else {
            ri[j] = sum / rj[j];
        }
    }
    return true;
}

} // namespace headtohead
