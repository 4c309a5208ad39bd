#pragma once
// A test's way out of a hang it provokes: after `ms` a thread of its own
// runs `letGo` (a SIGCONT to a stopped server, a thaw of a frozen remote),
// unless the watchdog is gone first. A fault that waits for what was stopped
// then ends, and the test says so through fired() instead of hanging.
#include <sys/types.h>

#include <QList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

namespace corvane::test {

class Watchdog {
public:
    Watchdog(int ms, std::function<void()> letGo)
        : thread_([this, ms, letGo = std::move(letGo)] {
              std::unique_lock lock(mutex_);
              if (!wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; })) {
                  fired_ = true;
                  letGo();
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // The time ran out and `letGo` ran.
    bool fired() const { return fired_.load(); }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic_bool fired_{false};
    std::thread thread_;
};

// Sends `sig` to every process of `pids` (a private server's, stopped or let go).
inline void signalAll(const QList<qint64>& pids, int sig)
{
    for (qint64 pid : pids)
        ::kill(pid_t(pid), sig);
}

}  // namespace corvane::test
