/*
 * Waits on a condition variable until the deadline passes or the destructor sets the cancel flag,
 * whichever comes first.
 */
#include "data/link_cut_timer.h"

#include "data/open_links.h"

#include <chrono>

namespace corvane {

LinkCutTimer::LinkCutTimer(QDeadlineTimer deadline)
    : thread_([this, deadline] {
          std::unique_lock lock(mutex_);
          const auto cancelled = [this] { return cancelled_; };
          if (deadline.isForever()) {
              wake_.wait(lock, cancelled);
              return;
          }
          const auto ms = std::chrono::milliseconds(qMax<qint64>(0, deadline.remainingTime()));
          if (wake_.wait_for(lock, ms, cancelled))
              return;
          // The lock is still held here, so a destructor arriving now waits for the cut to end
          // before it joins.
          fired_ = true;
          OpenLinks::cutAll();
      })
{
}

LinkCutTimer::~LinkCutTimer()
{
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

}  // namespace corvane
