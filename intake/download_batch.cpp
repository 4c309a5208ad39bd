/*
 * Collects the rows of source messages and writes them in groups, to the shared table through
 * m_store or to one object's table through flush_rows. add() only queues; finish_batch does the
 * storing and reports progress through counterMoved.
 */
#include "intake/download_batch.h"

#include "intake/row_statement.h"

namespace corvane {

DownloadBatch::DownloadBatch(ConnectionParams local)
    : m_store(std::move(local), std::make_shared<StoreDoubts>(), false, QStringLiteral("download_store"))
{
}

bool DownloadBatch::open(QString* error) { return m_store.open(error); }

void DownloadBatch::setPerObject(QSqlDatabase db, qint32 idObj)
{
    m_perObjectDb = std::move(db);
    m_perObject = idObj;
}

void DownloadBatch::add(qint64 sourceId, PendingRows rows)
{
    // Counts rows, not messages, and is read before the rows are moved away.
    m_waitingRows += int(rows.size());
    m_waiting.append(Message{sourceId, std::move(rows)});
}

bool DownloadBatch::finish_batch(QString* error)
{
    qsizetype next = 0;
    bool ok = true;
    while (next < m_waiting.size()) {
        // One statement: whole messages up to 500 rows (a bigger message
        // goes alone).
        TrackerRowStore::Packet packet;
        qint64 last = 0;
        while (next < m_waiting.size()) {
            const Message& m = m_waiting[next];
            // Messages are not split: with 300, 150 and 100 rows, the first two go together as 450
            // and the third waits. The empty test lets an oversized message in, or the loop would
            // never advance.
            if (!packet.rows.isEmpty() && packet.rows.size() + m.rows.size() > kRowsPerStatement)
                break;
            packet.rows += m.rows;
            last = m.sourceId;
            ++next;
        }
        if (!packet.rows.isEmpty() && m_perObject != 0) {
            const qsizetype n = packet.rows.size();
            const FlushResult r = flush_rows(m_perObjectDb, packet.rows, TableForm::PerObject, m_perObject, false);
            if (!r.ok) {
                if (error)
                    *error = r.error;
                ok = false;
                break;
            }
            m_stored += n;
        } else if (!packet.rows.isEmpty()) {
            QVector<TrackerRowStore::Packet> packets{packet};
            m_store.store(packets);
            if (!packets[0].stored) {
                if (error)
                    *error = packets[0].error;
                ok = false;
                break;
            }
            m_stored += packet.rows.size();
        }
        // Reached only after a successful store, or when the group had no rows.
        if (counterMoved)
            counterMoved(last);
    }
    // Also runs after a failure, dropping what was not stored.
    m_waiting.clear();
    m_waitingRows = 0;
    return ok;
}

}  // namespace corvane
