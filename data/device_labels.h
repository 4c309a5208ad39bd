#pragma once
// The device version and power supply the objects directory shows for one
// object: read from the object's newest service message (its height holds
// the version bytes) and its newest power message (its satellite bits hold
// the supply and the input sensitivity), in the shared message table or in
// the object's own one (data-source mode 6).
#include "shell/data_source.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace corvane {

struct DeviceLabels {
    QString device = QStringLiteral("---");  // lb1
    QString gps = QStringLiteral("---");     // lb2
    QString gprs = QStringLiteral("---");    // lb3
    QString power = QStringLiteral("---");   // lb4
};

// lb1..lb3 from a version value (bytes 2, 1, 0).
void setVersionLabels(DeviceLabels& labels, qint64 version);
// lb4 from a power message's satellite value (bits 7 and 6).
void setPowerLabel(DeviceLabels& labels, qint64 satellite);

// The newest service message's version and the newest power message's
// satellite value of object `idObj`; empty when there is none or it cannot
// be read (a missing table too).
std::optional<qint64> lastDeviceVersion(QSqlDatabase& db, DataSource source, qint32 idObj);
std::optional<qint64> lastPowerState(QSqlDatabase& db, DataSource source, qint32 idObj);

// Both reads applied to "---" labels.
DeviceLabels readDeviceLabels(QSqlDatabase& db, DataSource source, qint32 idObj);

}  // namespace corvane
