/*
 * Turns each dialog request into a job for the worker and emits its answer under the ticket
 * returned to the caller. request() holds the shared path, and read(), add() and remove() supply
 * the database work, which fills the answer in place.
 */
#include "geo/style_profiles_store.h"

namespace corvane {

namespace {

void readList(QSqlDatabase db, StyleProfilesAnswer& a)
{
    a.reread = true;
    a.rowsRead = readProfiles(db, a.typ, a.rows, &a.rowsError);
}

}  // namespace

StyleProfilesStore::StyleProfilesStore(QObject* parent) : QObject(parent), worker_(QStringLiteral("style_profiles")) {}

StyleProfilesStore::~StyleProfilesStore() = default;

template <class Work>
quint64 StyleProfilesStore::request(int typ, Work work)
{
    if (!connections_)
        return 0;
    // Counting up before use makes the first ticket 1, which keeps 0 free to mean that nothing was
    // asked.
    const quint64 ticket = ++lastTicket_;
    ++pending_;
    worker_.post(connections_->connection(), [this, ticket, typ, work](DbWorkerLink& link) {
        StyleProfilesAnswer answer;
        answer.typ = typ;
        if (link.isOpen()) {
            work(link.db, answer);
        } else {
            answer.ok = false;
            answer.error = link.openError;
        }
        DbWorker::handBack(this, [this, ticket, answer] {
            // Lowered before the signal, so a slot that asks pending() no longer counts this
            // request.
            --pending_;
            emit answered(ticket, answer);
        });
    });
    return ticket;
}

quint64 StyleProfilesStore::read(int typ)
{
    return request(typ, [](QSqlDatabase db, StyleProfilesAnswer& a) {
        readList(db, a);
        a.ok = a.rowsRead;
        a.error = a.rowsError;
    });
}

quint64 StyleProfilesStore::add(const QString& name, const DrawStyle& style, int fontSize, int typ)
{
    return request(typ, [name, style, fontSize](QSqlDatabase db, StyleProfilesAnswer& a) {
        a.ok = addProfile(db, name, style, fontSize, a.typ, &a.error);
        // A failed reread leaves `ok` true, since the change itself was made; rowsRead and
        // rowsError tell of the list.
        if (a.ok)
            readList(db, a);
    });
}

quint64 StyleProfilesStore::remove(qint64 id, int typ)
{
    return request(typ, [id](QSqlDatabase db, StyleProfilesAnswer& a) {
        a.ok = deleteProfile(db, id, &a.error);
        if (a.ok)
            readList(db, a);
    });
}

}  // namespace corvane
