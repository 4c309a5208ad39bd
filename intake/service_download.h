#pragma once
// One download through the remote service, run to its end on the calling
// thread (the download worker's): mode 1 speaks generation 1 (HAN/AUT,
// "GET"/"RCV": the object records, then the message pages, compressed),
// mode 6 generation 5 (an object login per object, its settings,
// parameters and message parts, each part acknowledged with command 0).
//
// The rows go through DownloadBatch (500 rows a statement) and the counter
// moves only past messages whose rows are stored: mode 1's lastMessageId
// (not for rb5, which leaves it as it was), mode 6's counter of each object
// (its options text). A reply that does not come, does not parse or whose
// frame CRC fails is a failed exchange: a status line, the link lamp, and
// what was stored stays.
//
// Opens its own local connection and service connection; everything
// reaches the main thread through the sink.
#include "data/group_row.h"
#include "intake/download_run.h"
#include "intake/service_config.h"

#include <QHash>
#include <QSqlDatabase>

namespace corvane {

struct DownloadState;
struct IntakeContext;
class ServiceControl;
class ServiceReport;
class ServiceSock;
struct ServiceObjectV1;

class ServiceDownload : private DownloadRun {
public:
    ServiceDownload(DownloadJob job, DownloadSink& sink, const std::atomic_bool& breakFlag,
                    std::shared_ptr<ServiceControl> control = {});
    ~ServiceDownload();

    DownloadOutcome run();

    // Mode 1: the counter the download left.
    qint64 counter() const { return m_counter; }

private:
    class Report;
    void runV1(QSqlDatabase& local);
    bool syncV1();
    void messagesV1();
    bool takeObjectV1(const ServiceObjectV1& o);

    void runV5(QSqlDatabase& local);
    bool syncV5(QSqlDatabase& local);
    bool settingsV5(QSqlDatabase& local, obj& o);
    void parametersV5(QSqlDatabase& local, obj& o);
    void renameV5(QSqlDatabase& local);
    void messagesV5(QSqlDatabase& local);
    // One object's messages; false when the download ends here.
    bool objectMessagesV5(QSqlDatabase& local, int index, DownloadState& state);
    // The object's counter into its options text (finish_batch's part).
    void storeCounter(QSqlDatabase& local, int index);
    qint64 rowOf(QSqlDatabase& local, const obj& o);

    // Decodes one device packet into the batch under `sourceId`.
    void takePacket(quint32 sourceId, QByteArray device, DownloadState& state);
    // Stores what waits; false (with the status line) when it could not.
    bool flush();
    void publish();
    void failed(const QString& why, bool exchange);
    bool breakPressed() const;

    std::shared_ptr<ServiceControl> m_control;
    std::unique_ptr<ServiceReport> m_report;
    std::unique_ptr<ServiceSock> m_sock;
    std::unique_ptr<IntakeContext> m_ctx;
    int m_current = -1;              // mode 6: the object being downloaded
    QVector<qint32> m_counted;       // mode 6: objects whose counter moved
    QHash<qint32, qint32> m_newIds;  // mode 6: the ids the service gave
    QVector<GroupRow> m_groups;      // mode 6: the download's group list
    bool m_groupsRebuilt = false;
    int m_refused16 = 0;  // 16-byte record packets without an object
};

}  // namespace corvane
