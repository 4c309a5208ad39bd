#include "data/closing_states_save.h"

#include "data/object_state_writer.h"
#include "data/objects_reloader.h"

namespace corvane {

ClosingStatesSave::ClosingStatesSave(ObjectStateWriter& writer, ObjectsReloader& reloader, const Objects& objects,
                                     QObject* parent)
    : QObject(parent), writer_(writer), reloader_(reloader), objects_(objects)
{
}

ClosingStatesSave::~ClosingStatesSave()
{
    giveUp();
}

void ClosingStatesSave::start(const ConnectionParams& params)
{
    params_ = params;
    // A reload started now would take the writer's save over (and wait for
    // it on the main thread).
    reloader_.stopAsking();
    answer_ = connect(&writer_, &ObjectStateWriter::saved, this, [this](int, int failed, const QString& error) {
        // An older save's answer: the writer goes on with the next one.
        if (!sent_ || writer_.busy())
            return;
        landed_ = true;
        failed_ = failed;
        error_ = error;
        QObject::disconnect(answer_);
        emit ended();
    });
    if (reloader_.writingStates())
        afterReload_ = connect(&reloader_, &ObjectsReloader::statesWritten, this, [this] {
            QObject::disconnect(afterReload_);
            send();
        });
    else
        send();
}

void ClosingStatesSave::send()
{
    sent_ = true;
    writer_.save(params_, objects_);
}

void ClosingStatesSave::giveUp()
{
    QObject::disconnect(afterReload_);
    QObject::disconnect(answer_);
}

}  // namespace corvane
