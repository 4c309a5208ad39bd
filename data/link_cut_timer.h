#pragma once
// Cuts every open database link (OpenLinks::cutAll) once a deadline has
// passed, from a thread of its own, unless it is gone first. The close
// keeps one while it runs: whatever thread is still waiting on the server
// by then (the main thread in a step that waits for a worker, a worker in
// a statement) has its statement ended, so no wait on a hung server
// outlasts the close's bound.
#include <QDeadlineTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace corvane {

class LinkCutTimer {
public:
    explicit LinkCutTimer(QDeadlineTimer deadline);
    // Cancels the cut when it has not happened yet.
    ~LinkCutTimer();
    LinkCutTimer(const LinkCutTimer&) = delete;
    LinkCutTimer& operator=(const LinkCutTimer&) = delete;

    // The deadline passed and the links were cut.
    bool fired() const { return fired_; }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool cancelled_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

}  // namespace corvane
