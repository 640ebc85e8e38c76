// Runs job(0) to job(count - 1) each on a thread of its own where the target
// has threads, one after another where it has none (WebAssembly here).
#pragma once

#include <version>

#if defined(_LIBCPP_HAS_NO_THREADS)
#define GAUSS_TEST_THREADS 0
#else
#define GAUSS_TEST_THREADS 1
#include <thread>
#include <vector>
#endif

namespace gauss::testing {

// How many workers are worth starting: the hardware's threads, 1 to limit.
inline unsigned workerCount(unsigned limit) {
#if GAUSS_TEST_THREADS
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : n > limit ? limit : n;
#else
    (void)limit;
    return 1;
#endif
}

template <class Job> void runWorkers(unsigned count, Job job) {
#if GAUSS_TEST_THREADS
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < count; ++t)
        workers.emplace_back(job, t);
    for (auto& w : workers)
        w.join();
#else
    for (unsigned t = 0; t < count; ++t)
        job(t);
#endif
}

} // namespace gauss::testing
