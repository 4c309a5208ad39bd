/*
 * Makes the status rows in the lambda's capture, still on the caller's thread, so the worker job
 * touches only that copy; the closure it returns emits the result.
 */
#include "data/object_state_writer.h"

#include "data/object_status_rows.h"

namespace corvane {

ObjectStateWriter::ObjectStateWriter(QObject* parent) : QObject(parent) {}

ObjectStateWriter::~ObjectStateWriter() = default;

void ObjectStateWriter::save(const ConnectionParams& params, const Objects& objects)
{
    runner_.save(params, [this, rows = objectStatusRows(objects)](DbWorkerLink& link) -> std::function<void()> {
        const ObjectStatusWrite w = writeObjectStatusRows(link, rows, false);
        return [this, w] { emit saved(w.written, w.failed, w.error); };
    });
}

}  // namespace corvane
