#pragma once
// One download from a remote MySQL database, run to its end on the calling
// thread (the worker's): mode 0 reads the remote service's database (its
// accounts `service_users`, the account's `objects` and its message table
// `user<uid>` of device packets), mode 4 another workstation's database
// (its `gps_objects` and `gps_coords`). Both optionally synchronise the
// objects (ObjectSync), then copy the chosen messages page by page:
//
//   SELECT ... WHERE <choice's condition> AND id > <last id read>
//   ORDER BY id LIMIT <page>, until a page comes back short,
//
// so every matching row is read once, in id order, and no other row is.
// Each page is stored by DownloadBatch before the next is asked for; the
// counter `lastMessageId` moves (rb1 and rb3 only: the choices that read
// every row above it) to the last source id whose rows are all stored. A
// remote database that goes away or does not answer a read within its
// bound (the remote connection's readTimeoutSeconds), a page that cannot
// be stored and the break flag end the download with what was stored.
//
// Opens its own local and remote connections; never touches the program's
// state: everything reaches the main thread through the sink.
#include "intake/download_run.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlRecord>

namespace corvane {

struct DownloadState;
struct IntakeContext;

class RemoteDownload : private DownloadRun {
public:
    // The remote connection is opened under `remoteName` (a unique name when
    // empty), so that another thread (the worker's end) may cut it by that
    // name (OpenLinks::cut): the download then ends with a lost link.
    RemoteDownload(DownloadJob job, DownloadSink& sink, const std::atomic_bool& breakFlag,
                   QString remoteName = {});
    ~RemoteDownload();

    DownloadOutcome run();

    // The counter the download left (job.lastMessageId when it did not move).
    qint64 counter() const { return m_counter; }

private:
    struct Texts;
    bool login(QSqlDatabase& remote);
    bool synchronise(QSqlDatabase& remote, QSqlDatabase& local, const Texts& t);
    void download(QSqlDatabase& remote, QSqlDatabase& local, const Texts& t);
    // One source row into the batch; false when it gave nothing.
    bool takeServiceRow(const QSqlRecord& row, DownloadState& state, const IntakeContext& ctx);
    bool takeWorkstationRow(const QSqlRecord& row);
    void workstationLiveState(const pending_row& r, double moment, const QSqlRecord& row);
    // A statement on the remote database is sent (the time its answer
    // takes is measured).
    void asking() { m_asked.start(); }
    // The remote link was lost: the status line and the error panel say
    // why, and that the remote does not answer when the statement's read
    // ran into its bound.
    void remoteLost(const QString& why);

    qint32 m_uid = -1;
    QString m_objectsQuery;   // mode 0: the account's objects
    int m_nullValues = 0;     // NULL values that took the column's default
    int m_badValues = 0;      // values that did not parse
    QString m_remoteName;
    QElapsedTimer m_asked;    // since the last statement on the remote was sent
};

}  // namespace corvane
