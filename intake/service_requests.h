#pragma once
// The message requests of a download through the remote service, built
// from the selection dialog's choice: generation 1 ("GET", bit 7 always
// set) and generation 5 (command 33, bit 7 when replies are compressed).
#include "intake/download_job.h"

#include <QByteArray>

namespace corvane {

// Unix seconds of the choice's period: rb2 from now back its days, rb5
// from the start of its first day to the start of the day after its last.
qint64 choiceFrom(const DownloadJob& job);
qint64 choiceTo(const DownloadJob& job);

// "GET": 0x80 id, 0x81 time, 0x80 1, 0x82 object id, 0x83 from to. A
// request since an id asks for `counter` + 1 (its low 32 bits).
QByteArray v1MessageRequest(const DownloadJob& job, qint64 counter);

// Command 33: kind, page size, then the id (`counter` + 1), the time or the
// period.
QByteArray v5MessageRequest(const DownloadJob& job, qint64 counter, int pageSize, bool compressed);

}  // namespace corvane
