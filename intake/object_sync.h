#pragma once
// The object synchronisation of a remote download: each object of the
// source (the service's `objects`, keyed by `oid`, or another workstation's
// `gps_objects`, keyed by `id_obj`) is written into the local gps_objects
// and into the worker's copy of the tracked objects.
//
// - A local row that exists is written only when its `active` is "1"; a
//   missing one is inserted.
// - name, gos_number, charge_fuel, description (a "#base64#" prefix, in
//   any case, is decoded), minfuel, maxfuel, capacity and maxspeed are
//   copied one by one, bound; a NULL takes the column's default and is
//   counted, a value that does not parse leaves the column as it was and
//   is counted too.
// - The drivers and options blobs are copied as they are and read in
//   memory; the options' group id goes into `id_group`, and the first
//   object of the download that carries a group list rebuilds
//   sgroups_objects from it.
//
// Runs on the worker's thread with its own local connection.
#include "data/group_row.h"
#include "data/objects.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace corvane {

enum class SyncOutcome { Updated, Inserted, Inactive, Failed };

class ObjectSync {
public:
    ObjectSync(QSqlDatabase local, Objects& objects);

    // One source row; keyColumn is "oid" or "id_obj". *error says why a
    // row failed.
    SyncOutcome sync(const QSqlRecord& source, const QString& keyColumn, QString* error);

    // The name of the group with this id in the group list read during
    // this download; the last matching entry wins; empty when none.
    QString group_name_by_id(qint32 id) const;

    bool objectInserted() const { return !m_inserted.isEmpty(); }
    const QVector<qint32>& updatedIds() const { return m_updated; }
    const QVector<qint32>& insertedIds() const { return m_inserted; }
    const QVector<GroupRow>& groups() const { return m_groups; }
    bool groupsRebuilt() const { return m_groupsRebuilt; }
    // NULL values that took the column's default, values that did not parse.
    int nullValues() const { return m_nulls; }
    int badValues() const { return m_bad; }

private:
    bool rebuildGroups(const QVector<GroupRow>& groups, QString* error);
    // The steps of sync.
    enum class RowFound { Yes, Inactive, Failed };
    // The local row of object `key`, inserted when there is none.
    RowFound findOrInsertRow(qint32 key, qint64* rowId, bool* inserted, QString* error);
    // The directory columns of `source` as SET parts with their values.
    void takeDirectoryColumns(const QSqlRecord& source, QStringList& sets, QVariantList& binds);
    // The object's entry in memory, made at the end when it has none.
    obj& memoryEntry(qint32 key);
    // The drivers and options blobs, read into `o` and stored as they came.
    bool takeBlobs(const QSqlRecord& source, obj& o, QStringList& sets, QVariantList& binds, QString* error);
    // The entry takes the row as it was written.
    void readBack(qint64 rowId, obj& o);

    QSqlDatabase m_db;
    Objects& m_objects;
    QVector<qint32> m_updated;
    QVector<qint32> m_inserted;
    QVector<GroupRow> m_groups;
    bool m_groupsRebuilt = false;
    int m_nulls = 0;
    int m_bad = 0;
};

// "#base64#..." (any case) decoded from Base64 (cp1251); other texts as
// they are.
QString syncDescription(const QString& text);

// Copies what a synchronisation sets of an object (the directory columns,
// drivers, the options text and the group) from `from` into `to`.
void applySyncedFields(const obj& from, obj& to);

}  // namespace corvane
