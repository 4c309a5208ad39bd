#pragma once
// The changes of the objects directory in the database: adding, editing
// (with renumbering) and deleting objects, the drivers blob of one object
// and the options blobs of all of them. Rows are addressed by their `id`,
// never by a position. Every failure is reported in the outcome; what was
// stored before a failure stays consistent:
// - a number another object already carries is refused before anything
//   is written;
// - renumbering renames the object's own message table first (mode 6),
//   then moves its messages, then stores the row; a failing step undoes
//   the steps before it, so everything stays under the old number;
// - deleting stops at the first object whose messages, table, trips or
//   row cannot be removed; the objects before it stay deleted.
// It runs its statements either on the main thread (the main connection,
// longer statements on the runner's workers) or on one connection it is
// given, on whatever thread owns that connection (a worker's own).
#include "data/object_form.h"
#include "data/objects.h"
#include "shell/data_source.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace corvane {

class SqlRunner;

class ObjectStore : public QObject {
    Q_OBJECT
public:
    // The refusal of a number in use.
    static constexpr char kNumberTakenText[] =
        "Объект с таким номером уже есть в справочнике! Укажите другой номер объекта.";

    enum class Result { Done, BadNumber, NumberTaken, Failed };
    struct Outcome {
        Result result = Result::Failed;
        qint64 rowId = 0;
        qint32 idObj = 0;
        QString error;  // Failed: the statement's message
        bool ok() const { return result == Result::Done; }
    };

    ObjectStore(SqlRunner& runner, DataSource source);
    // Every statement on `db`, on the calling thread (the thread `db` belongs to).
    ObjectStore(const QSqlDatabase& db, DataSource source);

    // Adds the object of the form: its row, in mode 6 its message table,
    // then its options from `sel` (the form's settings applied first and
    // both calibration tables cleaned by the form's tank limits).
    Outcome addObject(const ObjectForm& form, SelectedObject& sel);
    // Stores the form over object `o` (found by o.row_id); a new number
    // moves the object's messages and table with it.
    Outcome editObject(const obj& o, const ObjectForm& form, SelectedObject& sel);

    struct DeleteOutcome {
        QVector<qint32> deleted;  // id_obj of the objects removed, in order
        QString error;            // the failure that stopped the run
        bool ok() const { return error.isEmpty(); }
    };
    // Deletes the objects in the given order: their messages, their own
    // table (mode 6, when it exists), their trips, then their row.
    DeleteOutcome deleteObjects(const QVector<obj>& victims);

    // save_drivers: blob `drivers` of the row with this id.
    bool saveDrivers(qint64 rowId, const QVector<driv>& drivers, QString* error = nullptr);

    // Whether another row than `exceptRowId` carries this id_obj.
    bool numberTaken(qint32 idObj, qint64 exceptRowId, QString* error = nullptr);

private:
    QSqlDatabase db() const;
    bool exec(const QString& sql, const QVariantList& values, QString* error, qint64* insertId = nullptr);
    bool execOnWorker(const QString& sql, const QVariantList& values, QString* error);
    // A statement without values (RENAME, DROP, CREATE of an object's table).
    bool execPlain(const QString& sql, QString* error);
    bool tableExists(const QString& table, bool* exists, QString* error);
    bool writeRow(const ObjectColumns& c, qint64 rowId, QString* error);

    SqlRunner* m_runner = nullptr;  // null: every statement on m_db
    QSqlDatabase m_db;
    DataSource m_source;
};

}  // namespace corvane
