#pragma once
// The alarm list: the unacknowledged alarm rows of the messages table (and,
// on request, the acknowledged ones of a period), their acknowledgement
// (kvit, timek, namek), the counters that sound and pin the panel when new
// alarms appear, the per-object pending flag the status board reads, the
// program's own alarm rows (generate_alarm) and the last position before
// an alarm (get_pnt).
//
// Every row keeps its message row's id and object id, so an action on row
// i never re-reads a result set. Every value is bound. Stored times are
// UTC; the list shows local times (storedToLocal), and the period and the
// acknowledgement times go back through localToStored.
#include "intake/mess_auto.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

namespace corvane {

class App;
class DbWorker;
class Objects;
class SqlRunner;

struct AlarmRow {
    qint64 id = 0;
    qint32 idObj = 0;
    QString when;         // "Дата, время" as shown; the stored text when it does not parse
    double stored = 0;    // the stored moment, valid when `timeOk`
    bool timeOk = false;
    int message = -1;     // -1 when the code does not parse
    QString messageText;  // empty for a code that is not an alarm
    bool acked = false;
    QString ackText;      // "нет", or the local acknowledgement time, ": " and the login
};

// The list's filter: the acknowledged part (chgrKvit), its type (cbMessage:
// 0 all, else 1 + the index into kAlarmCodes) and its period, in local time.
struct AlarmFilter {
    bool showAcked = true;
    int typeIndex = 0;
    double start = 0;
    double end = 0;
};

// The last position before a moment; 255/255 when there is none.
struct AlarmPlace {
    double lon = 255;
    double lat = 255;
    QString name;
    bool found() const { return lon < 255 && lat < 255; }
};

// What the list asks of the window around it.
class AlarmListHost {
public:
    virtual ~AlarmListHost() = default;
    virtual void playAlarmSound() = 0;  // the first sound, without waiting
    virtual void lock_paAlarm() = 0;    // pin the panel open
    virtual int selectedObject() = 0;   // get_select_object: -1 when none
    virtual void addtotable(const mess_auto_array& entries) = 0;  // the incoming-messages window
};

// The table of one object's messages in the data-source mode (gps_coords,
// or sgps_coords<id> with per-object tables).
QString alarmTable(bool perObject, qint32 idObj);

// The INSERT of generate_alarm on `db` with its values bound: the row of
// an alarm `code` of object `idObj` at the stored moment `stored`
// (`local`: the workstation's local time, the datetime column). Throws
// DbError when the statement fails.
void insertAlarmRow(QSqlDatabase db, bool perObject, qint32 idObj, int code, double stored, double local);

// get_pnt on `db`: the last position (code 255) of the object strictly
// before the stored moment t; failures give the unset place.
AlarmPlace lastPositionBefore(QSqlDatabase db, bool perObject, qint32 idObj, double t);

// The reading of the list, copied from the list on the main thread so that
// a worker can run it: the table layout, the objects (per-object tables)
// and the acknowledged part of the filter with its values.
struct AlarmQuery {
    bool perObject = false;
    QVector<qint32> objectIds;
    QString acked;
    QVariantList ackedValues;
};

// A row as the server gives it, before it is made readable.
struct StoredAlarmRow {
    qint64 id = 0;
    qint32 idObj = 0;
    QString stamp;
    QVariant message;
    int kvit = 0;
    QString timek;
    QString namek;
};

// Runs `query` on `db` (any thread): the rows, newest first; false with
// *error when they cannot be read.
bool fetchAlarmRows(QSqlDatabase db, const AlarmQuery& query, QVector<StoredAlarmRow>* out, QString* error);

class AlarmList : public QObject {
    Q_OBJECT
public:
    enum class Ack { Done, AlreadyAcked, Failed, Ignored };

    AlarmList(App& app, Objects& objects, SqlRunner& runner, QObject* parent = nullptr);
    ~AlarmList() override;

    AlarmListHost* host = nullptr;
    // The local date and time now (default: the workstation's clock).
    std::function<double()> clock;
    AlarmFilter filter;

    // Reloads the list, the totals, the counters and the objects' pending
    // flags; sounds and pins when the unacknowledged count grew. A failed
    // read keeps the last list, says so in the status log and answers false.
    bool refresh_alarm();
    // The same reload with the rows read on a worker (a connection of its
    // own, kept from one reload to the next) and put into the list when
    // they arrive: the main thread never waits for the server. A reload
    // asked for while one reads follows it once.
    void refreshInBackground();
    bool reading() const { return reading_; }
    // The period: the last ackedAlarmHours hours up to now. No reload.
    void reset_alarm();

    // The selected row: written with bound values through the SQL worker,
    // then read back; only a row read back acknowledged counts.
    Ack acknowledgeRow(int row);
    // Every unacknowledged alarm of every object, after the right and a
    // confirmation; false when refused or nothing was asked.
    bool acknowledgeAll();
    // kvit_obj: the alarms of the object chosen in the main window.
    void kvit_obj();
    // Inserts the program's own alarm row for entry objectIndex of
    // allObjects and reports it; a failing INSERT throws DbError.
    void generate_alarm(int code, int objectIndex);
    AlarmPlace get_pnt(qint32 idObj, double t);
    // "Перейти к точке": the last position before the alarm of `row`.
    AlarmPlace alarmPoint(int row);

    const QVector<AlarmRow>& rows() const { return rows_; }
    int alarmsUnacked() const { return unacked_; }
    int alarmsUnackedHeard() const { return heard_; }
    QString totalsText() const;

signals:
    void changed();          // the rows or the totals
    void readEnded();        // a reload of refreshInBackground has ended
    void rowChanged(int row);

private:
    double nowLocal() const;
    double nowStored() const;
    bool perObject() const;
    QString login() const;
    QSqlDatabase db() const;
    // The per-object tables that exist (checked once per call).
    QVector<qint32> existingObjectTables() const;
    bool readRows(QVector<AlarmRow>& out, QString* error) const;
    AlarmQuery query() const;
    QVector<AlarmRow> makeRows(const QVector<StoredAlarmRow>& stored) const;
    void applyRows(QVector<AlarmRow> rows);
    AlarmRow makeRow(qint64 id, qint32 idObj, const QString& stamp, const QVariant& message, int kvit,
                     const QString& timek, const QString& namek) const;
    QString ackText(const QString& timek, const QString& namek) const;
    // Runs the acknowledgement UPDATE of `where` on each table through the
    // SQL worker; a failure goes to the status log. False on any failure.
    bool acknowledgeTables(const QVector<QString>& tables, const QString& where, const QVariantList& whereValues);
    void setPendingFlags();

    App& app_;
    Objects& objects_;
    SqlRunner& runner_;
    QVector<AlarmRow> rows_;
    int unacked_ = 0;
    int heard_ = 0;
    bool reading_ = false;
    bool readAgain_ = false;
    std::unique_ptr<DbWorker> worker_;
};

}  // namespace corvane
