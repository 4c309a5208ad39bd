/*
 * Packs a route change or a plain read into a function that fills a RouteEditAnswer from the
 * database and another that emits it with its ticket, and hands both to the inherited request.
 */
#include "geo/route_edit_store.h"

namespace corvane {

RouteEditStore::RouteEditStore(QObject* parent) : TreeEditStore(QStringLiteral("route_edit"), parent) {}

RouteEditStore::~RouteEditStore() = default;

quint64 RouteEditStore::change(const RouteChange& change, bool reread)
{
    return request<RouteEditAnswer>(
        [change, reread](QSqlDatabase db, RouteEditAnswer& a) {
            // Assigns only the base part of the answer, leaving its row fields untouched.
            static_cast<RouteChangeOutcome&>(a) = runRouteChange(db, change);
            a.reread = reread;
            if (reread)
                a.rowsRead = readRouteRows(db, a.rows, &a.rowsError);
        },
        [this](quint64 ticket, const RouteEditAnswer& a) { emit answered(ticket, a); });
}

quint64 RouteEditStore::read()
{
    return request<RouteEditAnswer>(
        [](QSqlDatabase db, RouteEditAnswer& a) {
            a.reread = true;
            a.rowsRead = readRouteRows(db, a.rows, &a.rowsError);
            a.ok = a.rowsRead;
            a.error = a.rowsError;
        },
        [this](quint64 ticket, const RouteEditAnswer& a) { emit answered(ticket, a); });
}

}  // namespace corvane
