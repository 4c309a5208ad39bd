#pragma once
// The security program's events in the table s_halvorn: storing what the
// link receives (an acknowledgement of code 255, any other code a new open
// event), the active events and the known objects read back, and the
// operator's acknowledgements. Every time is a stored (UTC) day count given
// by the caller; values are bound. On the connection it is given: the reads
// on the program's, the writes on a worker's (app/halvorn_wiring.h).
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QtGlobal>

namespace corvane {

struct HalvornEvent;

// One row of s_halvorn that is still shown (m_active).
struct HalvornEventRow {
    qint32 id = 0;
    double time = 0;  // stored
    int code = 0;
    int object = 0;
    int partition = 0;
    float lat = 0;
    float lon = 0;
    QString address;  // at most 100 characters
    QString name;
    bool acknowledged = false;
    double ackTime = 0;  // stored; the time of the reload when not set
};

// An object and partition met in the events.
struct HalvornObjectRow {
    int object = 0;
    int partition = 0;
    float lat = 0;
    float lon = 0;
    QString address;
    QString name;
};

class HalvornEvents {
public:
    static constexpr int kAckCode = 255;

    explicit HalvornEvents(QSqlDatabase db) : db_(std::move(db)) {}

    enum class Stored { Inserted, Acknowledged, NothingToAcknowledge };
    // Code 255: the oldest open event of the object and partition received
    // before `now` (a whole second earlier) becomes acknowledged; a failing
    // query changes nothing. Any other code: a new open row; a failing
    // INSERT throws DbError.
    Stored store(const HalvornEvent& e, double now);

    // The reads below answer 0 or an empty list when their query fails, and
    // then say why in *error when given (lockedTableText() when they gave up
    // behind a table another workstation holds).
    // The unacknowledged rows.
    int openCount(QString* error = nullptr);
    // The active rows in time order.
    QList<HalvornEventRow> activeEvents(double now, QString* error = nullptr);
    // Every object and partition ever reported.
    QList<HalvornObjectRow> objects(QString* error = nullptr);

    // Every open row acknowledged and every row made inactive; throws DbError.
    void acknowledgeAll(double now);
    // One row acknowledged and made inactive; throws DbError (a row whose
    // acknowledgement failed stays as it was).
    void acknowledgeOne(qint32 id, double now);
    // The hold time after an acknowledgement has passed: the row leaves the
    // map; false when it could not be stored.
    bool expire(qint32 id);

    // The datetime text of a stored day count ("yyyy-MM-dd hh:mm:ss").
    static QString timeText(double t);

private:
    QSqlDatabase db_;
};

}  // namespace corvane
