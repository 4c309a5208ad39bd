#include "data/object_state_writer.h"

#include "data/blob_store.h"
#include "data/db_error.h"
#include "data/object_blobs.h"
#include "data/objects.h"

namespace corvane {

ObjectStateWriter::ObjectStateWriter(QObject* parent) : QObject(parent) {}

ObjectStateWriter::~ObjectStateWriter() = default;

void ObjectStateWriter::save(const ConnectionParams& params, const Objects& objects)
{
    struct State {
        qint64 rowId = 0;
        qint32 idObj = 0;
        QByteArray blob;
    };
    QVector<State> states;
    states.reserve(int(objects.allObjects.size()));
    for (const all_obj& o : objects.allObjects)
        states.push_back(State{o.obj.row_id, o.obj.id_obj, writeStatusBlob(o)});
    runner_.save(params, [this, states = std::move(states)](DbWorkerLink& link) -> std::function<void()> {
        int written = 0;
        int failed = 0;
        QString error = link.openError;
        if (!link.isOpen()) {
            failed = int(states.size());
            if (error.isEmpty())
                error = QStringLiteral("нет соединения с базой");
        } else {
            for (const State& s : states) {
                try {
                    SaveToBlob(link.db, BlobRow{QStringLiteral("gps_objects"), QStringLiteral("id"), s.rowId},
                               QStringLiteral("status"), s.blob);
                    ++written;
                } catch (const DbError& e) {
                    ++failed;
                    if (error.isEmpty())
                        error = QStringLiteral("Object %1: %2").arg(s.idObj).arg(e.text());
                    link.noteError(QSqlError(e.text(), QString(), QSqlError::StatementError, e.nativeCode()));
                }
            }
        }
        return [this, written, failed, error] { emit saved(written, failed, error); };
    });
}

}  // namespace corvane
