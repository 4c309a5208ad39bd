#pragma once
// One line of the incoming-messages window, as the producers hand it over.
#include <QMetaType>
#include <QString>
#include <QVector>

namespace corvane {

struct mess_auto {
    double msgTime = 0;   // message time as the producer gives it (local)
    double recvTime = 0;  // when it was received or decoded
    int idObj = 0;
    QString text;
};

using mess_auto_array = QVector<mess_auto>;

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::mess_auto)
Q_DECLARE_METATYPE(corvane::mess_auto_array)
