/*
 * Runs findChartPosition as a job on a database worker and reports the outcome through the
 * answered signal. find() returns a ticket at once, and the signal repeats it, so a caller can
 * tell the latest request's answer from earlier ones.
 */
#include "monitor/speed_chart_lookup.h"

namespace corvane {

SpeedChartPlaceLookup::SpeedChartPlaceLookup(QObject* parent) : QObject(parent) {}

SpeedChartPlaceLookup::~SpeedChartPlaceLookup() = default;

quint64 SpeedChartPlaceLookup::find(const SpeedChartLookup& lookup, double local)
{
    const quint64 ticket = ++lastTicket_;
    worker_.post(lookup.connection, [this, ticket, lookup, local](DbWorkerLink& link) {
        std::optional<std::pair<double, double>> place;
        QString error = link.openError;
        if (link.isOpen()) {
            // No position nearby leaves error empty, so found=false with an empty error means
            // nothing matched.
            place = findChartPosition(link.db, lookup, local, &error);
            link.noteError(link.db.lastError());
        } else if (error.isEmpty()) {
            error = QStringLiteral("нет соединения с базой");
        }
        DbWorker::handBack(this, [this, ticket, found = place.has_value(), lon = place ? place->first : 0.0,
                                  lat = place ? place->second : 0.0, error] {
            emit answered(ticket, found, lon, lat, error);
        });
    });
    return ticket;
}

}  // namespace corvane
