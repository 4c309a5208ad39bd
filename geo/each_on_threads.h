#pragma once
// Work split over a few threads of the caller's own, for the map layers'
// drawing: each thread takes the next piece of work as it gets free, and
// the caller waits for all of them. No Qt event loop runs on these threads.
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace corvane {

// Runs fn(k, worker) for k = 0..count-1 on up to `threads` threads
// (worker 0 the caller's, 1.. the others), each taking the next k as it
// gets free, and waits.
template <typename Fn>
void eachOnThreads(int count, int threads, const Fn& fn)
{
    threads = std::min(threads, count);
    if (threads <= 1) {
        for (int k = 0; k < count; ++k)
            fn(k, 0);
        return;
    }
    std::atomic<int> next{0};
    auto work = [&](int worker) {
        for (int k = next++; k < count; k = next++)
            fn(k, worker);
    };
    std::vector<std::thread> pool;
    pool.reserve(size_t(threads - 1));
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work, t);
    work(0);
    for (std::thread& t : pool)
        t.join();
}

}  // namespace corvane
