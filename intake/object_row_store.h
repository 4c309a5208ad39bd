#pragma once
// The blobs of one gps_objects row that the intake windows store: blob
// `hard` (the device programmer's settings for update), stored and read
// back, and the options text (the SMS template's window). The statements run on the store's worker, on a connection of its
// own, and the answers come back to the store's thread as queued signals;
// the window shows them. A request carries a ticket that its answer
// repeats, so the asker can tell a stale answer from the one it waits for.
// Requests run in the order they were made; the destructor drops those not
// yet started and waits for the one running, and an answer to a store that
// is gone is dropped.
#include "data/db_worker.h"
#include "data/device_settings.h"
#include "data/selected_object.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace corvane {

class ConnectionSource;

class ObjectRowStore : public QObject {
    Q_OBJECT
public:
    explicit ObjectRowStore(QObject* parent = nullptr);
    ~ObjectRowStore() override;

    // Where the worker takes its connection's parameters at each request;
    // null: no database (a request answers with kNoDatabaseText at once,
    // still queued). It must outlive the requests made with it.
    void setConnections(ConnectionSource* connections) { connections_ = connections; }
    bool hasConnections() const { return connections_ != nullptr; }

    // The record into blob `hard` of the row with this id. Answer: saved.
    quint64 saveHard(qint64 rowId, const hrd& h);
    // Blob `hard` of the row with this id. Answer: hardRead.
    quint64 readHard(qint64 rowId);
    // `sel` as the options text (save_f_level) of the row with this id, or
    // when it is not known (0) of the first row of object `idObj`.
    // Answer: saved.
    quint64 saveOptions(qint32 idObj, qint64 rowId, const SelectedObject& sel);

    static constexpr char kNoDatabaseText[] = "нет подключения к базе данных";

signals:
    // `error` is empty when the record was stored.
    void saved(quint64 ticket, const QString& error);
    // `blob` is empty when the blob is empty or NULL, or on an error.
    void hardRead(quint64 ticket, const QByteArray& blob, const QString& error);

private:
    struct RowAnswer {
        QByteArray blob;
        QString error;
    };
    // Runs `work` on the worker's connection (a DbError it throws is the
    // answer's error) and answers with hardRead when `read`, else saved.
    quint64 ask(bool read, std::function<void(QSqlDatabase& db, RowAnswer& answer)> work);

    ConnectionSource* connections_ = nullptr;
    quint64 lastTicket_ = 0;
    // Last: it is stopped (and waited for) before the rest goes.
    DbWorker worker_{QStringLiteral("object_row")};
};

}  // namespace corvane
