/*
 * Decides whether this copy may run, by the count of live copies first and the data root's lock
 * second. A count of 2 or more refuses before the lock is touched.
 */
#include "app/single_instance.h"

#include "platform/instance_lock.h"
#include "platform/process_list.h"

#include <QElapsedTimer>
#include <QThread>

namespace corvane {

SingleInstance checkSingleInstance(const QString& lockPath, const std::function<int()>& countCopies,
                                   int endingWaitMs)
{
    SingleInstance r;
    r.copies = countCopies();
    if (r.copies >= 2) {
        r.why = QStringLiteral("Уже запущена копия программы (%1 процесса)").arg(r.copies);
        return r;
    }
    auto lock = std::make_unique<InstanceLock>(lockPath);
    QElapsedTimer waited;
    waited.start();
    // Not reset during the wait: two tries with an unknown holder are repeated, the third refuses.
    int unknownHolder = 0;
    while (!lock->tryLock()) {
        const qint64 holder = lock->holderPid();
        ProcessInfo info;
        const bool ending = holder > 0 && ProcessList::read(holder, &info) && ProcessList::markedEnding(info);
        // No holder to read: it let go between the two looks, or the file
        // cannot be made; a few tries tell which.
        const bool retry = ending || (holder <= 0 && ++unknownHolder < 3);
        // A known holder that is not ending refuses at once; only an ending one is waited for, up
        // to endingWaitMs.
        if (!retry || waited.elapsed() >= endingWaitMs) {
            r.why = QStringLiteral("Папка данных занята другой копией программы: %1").arg(lock->errorString());
            return r;
        }
        QThread::msleep(100);
    }
    r.alone = true;
    r.lock = std::move(lock);
    return r;
}

}  // namespace corvane
