#pragma once
// What one remote download is asked to do, copied on the main thread before
// its worker starts: the choice of the selection dialog, the connections,
// the account, the counters, the page size, the user's object filter and a
// snapshot of the tracked objects. Plus the request conditions each choice
// makes on the remote tables.
#include "data/connection.h"
#include "data/objects.h"
#include "intake/service_config.h"
#include "intake/snapshot_objects.h"
#include "shell/data_source.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

namespace corvane {

// The five choices of the selection dialog, by their tags.
enum class DownloadChoiceKind {
    NewData = 0,       // rb1: messages after the last one taken
    LastDays = 1,      // rb2: the last N days counted back from now
    All = 2,           // rb3: every message
    NewForObject = 3,  // rb4: new messages of one object
    Period = 4,        // rb5: messages between two dates
};

struct DownloadChoice {
    DownloadChoiceKind kind = DownloadChoiceKind::NewData;
    int days = 10;          // rb2, whole days 1..1000
    qint32 objectId = 0;    // rb4: id_obj of the chosen object
    double date1 = 0;       // rb5: local dates (whole days)
    double date2 = 0;
    bool sync = true;       // chSync: synchronise the objects first
    bool loadData = true;   // chLoadData: download the messages
};

// Page sizes of the sources: 50 messages of the service's database, 200
// rows of another workstation's and 200 messages a page of the remote
// service; packetsPerRequest on a slow link.
inline constexpr int kServicePage = 50;
inline constexpr int kWorkstationPage = 200;
int downloadPageSize(DataSource mode, bool lowBandwidth, int packetsPerRequest);

// Unix seconds of a local moment in stored (UTC) time.
qint64 storedUnix(double local, double tzOffset, bool seasonalTime, double now);

// The condition a choice puts on the remote message table, without
// "WHERE" (empty: every row). Mode 0 reads `user<uid>` (`id`, `oid`, Unix
// `time`), mode 4 the other workstation's `gps_coords` (`id`, `id_obj`,
// `date`, `time`). Periods: rb2 from now back `days` days; rb5 from the
// start of the first date up to the start of the day after the second
// (exclusive). Built from numbers only.
struct ConditionInput {
    DataSource mode = kDefaultDataSource;
    DownloadChoice choice;
    qint64 lastMessageId = 0;
    double tzOffset = 0;
    bool seasonalTime = false;
    double localNow = 0;
};
QString downloadCondition(const ConditionInput& in);

// Everything one download needs, copied at its start.
struct DownloadJob {
    DataSource mode = kDefaultDataSource;
    DownloadChoice choice;
    ConnectionParams local;
    ConnectionParams remote;
    QString serviceLogin;
    QString servicePassword;
    qint32 remoteUserId = -1;   // mode 0: the service user, -1 unknown
    qint64 lastMessageId = 0;
    int pageSize = kServicePage;
    QString userFilter;         // the logged-in user's object condition; empty: no limit
    double tzOffset = 0;
    bool seasonalTime = false;
    double localNow = 0;        // when the download starts
    bool messLogOn = false;     // the incoming-messages window takes entries
    // The tracked objects as they were at the start; the worker keeps its
    // own copy up to date (decoded live state, synchronised objects).
    std::vector<all_obj> objects;
    // The named texts the download writes (867..918), read on the main
    // thread.
    QHash<int, QString> texts;
    // "удалённый сервер не отвечает" in the interface language, read on the
    // main thread (empty: the Russian text).
    QString remoteSilentText;
    // The fuel calibration of both tanks (the decoders' fuel levels).
    FuelCalc fuel1;
    FuelCalc fuel2;
    // Message boxes are left out while tracking runs; the one that says
    // there is nothing to download also on a retry.
    bool autoTracking = false;
    bool downloadRetry = false;

    // Modes 1 and 6: the service, the device password's check and the
    // service's switches, the objects the logged-in user may see (all when
    // limitObjects is off) and the reply time limits in seconds.
    ServiceConfig service;
    quint32 devicePassword = 0;
    bool ignoreDevicePassword = false;
    bool useCompression = true;
    bool loadInactiveObjects = false;
    bool usePersonalAccount = true;
    bool limitObjects = false;
    QVector<qint32> userObjects;
    struct Seconds {
        int object = 5;      // object records, settings, parameters, acknowledgements
        int firstV1 = 60;    // the first message reply of mode 1
        int firstV5 = 30;    // the first message part of mode 6
        int page = 25;       // every further page of mode 1
    } seconds;

    QString text(int n) const { return texts.value(n); }
};

}  // namespace corvane
