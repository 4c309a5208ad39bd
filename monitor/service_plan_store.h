#pragma once
// The service plans on the database (s_plan): reading items, adding,
// editing, completing and deleting them. Every value is bound; the
// odometer is written as the integer it was converted to.
#include "monitor/service_plan.h"
#include "shell/database_connection.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <optional>

namespace corvane {

class ServicePlanStore {
public:
    explicit ServicePlanStore(const DatabaseConnection& db) : db_(db) {}

    QString lastError() const { return error_; }

    QVector<PlanItem> all();
    QVector<PlanItem> open();
    QVector<PlanItem> ofObject(qint32 idObj);
    std::optional<PlanItem> item(qint64 id);
    int count();
    // The new item's id, 0 on a failure; stats 0, added now, not completed.
    qint64 add(const PlanItem& item, double now);
    // Object, description, conditions, date and odometer of item.id.
    bool update(const PlanItem& item);
    bool completeItem(qint64 id, double when, qint64 probeg);
    bool remove(qint64 id);

private:
    QVector<PlanItem> read(const QString& where, const QVariantList& values);
    const DatabaseConnection& db_;
    QString error_;
};

}  // namespace corvane
