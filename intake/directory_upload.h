#pragma once
// The objects directory handed to the remote side the program downloads
// from, so that it knows the user's objects and their settings. Active
// objects (gps_objects.active "1") are written afresh, numbers the remote
// side holds but no local object has are removed there; nothing read from
// the remote side changes a local row.
//   mode 0  the service's database: tables service_users and objects
//   mode 1  the service, generation 1: GET/RCV, RMO and ADD
//   mode 6  the service, generation 5: each active object's settings record
// The exchanges run in a worker thread of their own; the main thread waits
// with its window alive.
#include "intake/service_replies.h"
#include "shell/data_source.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

namespace corvane {

class App;
class DataModule;
class Objects;
class ServiceAccount;
class ServiceLink;
class ServiceReport;
class ServiceSock;
struct LinkState;
struct obj;

// One gps_objects row as the upload reads it: the column values as stored
// (mode 0 copies them) and the values of the "ADD" record, where a value
// that cannot be read is replaced by its default.
struct UploadRow {
    qint64 rowId = 0;
    qint32 idObj = 0;
    bool active = false;
    QVariantList columns;  // name, gos_number, charge_fuel, description, minfuel, maxfuel, capacity, maxspeed
    QVariant drivers, options;
    ServiceObjectV1 record;
};

// The rows of gps_objects in table order. False with *error when they
// cannot be read.
bool readUploadRows(QSqlDatabase& db, QVector<UploadRow>* rows, QString* error);

// The "ADD" record of an object (generation 1). A name is cut to 255
// bytes, a description and the drivers to 65535, on whole characters; an
// options blob longer than 65535 bytes cannot be sent: the record is empty
// and *why says so.
QByteArray addRecord(const ServiceObjectV1& o, QString* why);

// What an upload came to.
struct UploadOutcome {
    bool done = false;
    bool linkFailed = false;
    int title = 0;  // a refusal's balloon (text numbers), 0: none
    int text = 0;
    QString why;           // a failure not in the named texts
    QStringList skipped;   // objects not sent, with the reason
    int failedObjects = 0; // mode 6: objects whose record was refused
};

// Mode 0 on an open connection to the service's database. Numbers are
// compared whole; every value is bound.
UploadOutcome upload_mode0(QSqlDatabase& remote, const QVector<UploadRow>& rows, const QString& login,
                           const QString& password);

// Mode 1 through an unconnected client: login, the remote list, the
// removals, one ADD per active object; the client is closed at the end.
// `progress` (done, total) is called from this thread.
UploadOutcome upload_mode1(ServiceSock& sock, ServiceReport& report, const QVector<UploadRow>& rows, int seconds,
                           const std::function<void(int, int)>& progress = {});

// Mode 6: for each active object (found in `objects` by its number) the
// first input name of its stored options becomes "#base64#" and the
// description in Base64, then `send` uploads its settings record. A failed
// object is counted and the next one follows.
UploadOutcome upload_mode6(QSqlDatabase& local, const QVector<UploadRow>& rows, const Objects& objects,
                           const std::function<bool(const obj&)>& send);

class DirectoryUpload {
public:
    static constexpr int kReplySeconds = 5;

    DirectoryUpload(App& app, ServiceLink& link, LinkState& lamp, ServiceAccount& account, DataModule& data,
                    Objects& objects);

    // The exchange of `mode` (0, 1 or 6) with its progress and its failures
    // reported (status log, errors panel, balloon). The outcome says whether
    // the completion may follow.
    UploadOutcome run(DataSource mode);

private:
    void inWorker(const std::function<void()>& work);
    UploadOutcome mode6(const QVector<UploadRow>& rows);
    void report(const UploadOutcome& o);

    App& app_;
    ServiceLink& link_;
    LinkState& lamp_;
    ServiceAccount& account_;
    DataModule& data_;
    Objects& objects_;
};

}  // namespace corvane
