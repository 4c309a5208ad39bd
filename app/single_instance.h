#pragma once
// The single-instance test, made by the program entry before anything is
// started or shown: no splash, no window, no database server, nothing
// written into a data root but its lock. The program runs once per user
// (the live copies that countRunningCopies counts) and once per data root
// (the root's lock; a database server runs on a root only while its
// program holds the lock). A copy whose shutdown has begun is not counted,
// but it still holds its data root, and its server, until it has gone: a
// new copy on that root waits for it a while instead of refusing.
#include <QString>

#include <functional>
#include <memory>

namespace corvane {

class InstanceLock;

struct SingleInstance {
    bool alone = false;
    int copies = 0;   // the copies counted, this one included
    QString why;      // when not alone: the reason, for the log
    std::unique_ptr<InstanceLock> lock;  // when alone: the data root's lock, held
};

// How long a new copy waits for an ending copy to let go of the data root.
inline constexpr int kEndingCopyWaitMs = 20000;

// lockPath: the data root's lock file; countCopies: the live copies of this
// user, this one included. The lock is tried only when this copy is alone.
SingleInstance checkSingleInstance(const QString& lockPath, const std::function<int()>& countCopies,
                                   int endingWaitMs = kEndingCopyWaitMs);

}  // namespace corvane
