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
    QVector<State> states;
    states.reserve(int(objects.allObjects.size()));
    for (const all_obj& o : objects.allObjects)
        states.push_back(State{o.obj.row_id, o.obj.id_obj, writeStatusBlob(o)});
    if (running_) {
        queued_ = true;
        queuedParams_ = params;
        queuedStates_ = std::move(states);
        return;
    }
    start(params, std::move(states));
}

void ObjectStateWriter::start(const ConnectionParams& params, QVector<State> states)
{
    if (!worker_)
        worker_ = std::make_unique<DbWorker>(QStringLiteral("object_states"));
    running_ = true;
    worker_->post(params, [this, generation = generation_, states = std::move(states)](DbWorkerLink& link) {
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
        DbWorker::handBack(this, [this, generation, written, failed, error] {
            if (generation != generation_)
                return;
            finished();
            emit saved(written, failed, error);
        });
    });
}

void ObjectStateWriter::finished()
{
    running_ = false;
    if (!queued_)
        return;
    queued_ = false;
    start(queuedParams_, std::move(queuedStates_));
    queuedStates_.clear();
}

void ObjectStateWriter::stop()
{
    queued_ = false;
    queuedStates_.clear();
    // The worker's end drops what has not started and cuts a held wait; an
    // answer already queued to this object is then for a save that ended.
    worker_.reset();
    ++generation_;
    running_ = false;
}

}  // namespace corvane
