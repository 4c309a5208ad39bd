#pragma once
// What the user's style dialog reads and writes in the profiles table, run
// off the main thread: each request runs on the store's worker, on a
// connection of its own, and comes back as one queued signal with the
// request's ticket. Requests run one after the other in the order asked. A
// change that succeeded reads the profiles of its type again on the same
// worker, so the answer carries the list the dialog shows after it; a
// change that failed reads nothing (the dialog keeps what it shows). A
// connection that does not open answers with ok false and why.
//
// The destructor drops the requests not yet started and waits for the one
// running (a statement of it waiting for a table another workstation holds
// is cut); its answer, and any answer to a store that is gone, is dropped.
#include "data/connection.h"
#include "data/db_worker.h"
#include "geo/primitive_profiles.h"
#include "map/object_tool_data.h"

#include <QObject>
#include <QString>

#include <vector>

namespace corvane {

// What one request comes back with.
struct StyleProfilesAnswer {
    bool ok = true;  // false: `error` says why (the change's, or the read's)
    QString error;
    int typ = 0;  // the profile type asked for
    // The list read (by read(), or after a change that succeeded), or why
    // it was not.
    bool reread = false;
    bool rowsRead = false;
    QString rowsError;
    std::vector<ProfileRow> rows;
};

class StyleProfilesStore : public QObject {
    Q_OBJECT
public:
    explicit StyleProfilesStore(QObject* parent = nullptr);
    ~StyleProfilesStore() override;

    // Where the worker takes its connection's parameters at each request;
    // it must outlive the requests made with it.
    void setConnections(ConnectionSource* connections) { connections_ = connections; }

    // Each returns the request's ticket, 0 (nothing asked) without
    // connections. Answer: answered.
    //
    // The profiles of a type; ok and error tell whether they were read.
    quint64 read(int typ);
    // Stores the style under a name with the font size given, then reads
    // the type's profiles.
    quint64 add(const QString& name, const DrawStyle& style, int fontSize, int typ);
    // Deletes the profile with the id, then reads the type's profiles.
    quint64 remove(qint64 id, int typ);

    // Requests asked and not yet answered.
    int pending() const { return pending_; }

signals:
    void answered(quint64 ticket, const corvane::StyleProfilesAnswer& answer);

private:
    // Runs `work(db, answer)` on the worker, then emits the answer here.
    template <class Work>
    quint64 request(int typ, Work work);

    ConnectionSource* connections_ = nullptr;
    int pending_ = 0;
    quint64 lastTicket_ = 0;
    // Last: it is stopped (and waited for) before the rest goes.
    DbWorker worker_;
};

}  // namespace corvane
