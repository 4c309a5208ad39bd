#include "intake/awaited_answer.h"

#include "intake/object_row_store.h"
#include "platform/worker_call.h"

#include <QCoreApplication>

#include <utility>

namespace corvane {

AwaitedAnswer::AwaitedAnswer(ObjectRowStore& store, QObject* parent) : QObject(parent)
{
    connect(&store, &ObjectRowStore::saved, this,
            [this](quint64 ticket, const QString& error) { answered(ticket, QByteArray(), error); });
    connect(&store, &ObjectRowStore::hardRead, this, &AwaitedAnswer::answered);
}

void AwaitedAnswer::await(quint64 ticket, Then then)
{
    ticket_ = ticket;
    then_ = std::move(then);
    emit waitingChanged(true);
}

void AwaitedAnswer::drop()
{
    if (!ticket_)
        return;
    ticket_ = 0;
    then_ = nullptr;
    emit waitingChanged(false);
}

void AwaitedAnswer::answered(quint64 ticket, const QByteArray& blob, const QString& error)
{
    if (!ticket_ || ticket != ticket_)
        return;
    const Then then = std::exchange(then_, nullptr);
    ticket_ = 0;
    emit waitingChanged(false);
    if (then && !NestedWaits::givingUp() && !QCoreApplication::closingDown())
        then(blob, error);
}

}  // namespace corvane
