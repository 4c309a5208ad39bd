#pragma once
// A download job as the download tests run it against the service database
// of remote_databases.h: account "disp"/"secret", no synchronisation, the
// status texts numbered as they are shown ("t867 " ...), automatic tracking.
#include "data/connection.h"
#include "intake/download_job.h"
#include "shell/daycount.h"

namespace corvane::test {

inline DownloadJob dispatcherJob(DataSource mode, const ConnectionParams& local, const ConnectionParams& remote,
                                 int pageSize)
{
    DownloadJob j;
    j.mode = mode;
    j.local = local;
    j.remote = remote;
    j.serviceLogin = QStringLiteral("disp");
    j.servicePassword = QStringLiteral("secret");
    j.pageSize = pageSize;
    j.localNow = Now();
    j.choice.sync = false;
    for (int n = 867; n <= 918; ++n)
        j.texts.insert(n, QStringLiteral("t%1 ").arg(n));
    j.autoTracking = true;
    return j;
}

}  // namespace corvane::test
