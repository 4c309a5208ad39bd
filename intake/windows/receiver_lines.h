#pragma once
// The receiver's fix in the main window's panel paGPS_ext: five labels
// lb1 .. lb5 one under the other, the rest of the panel empty. The labels
// go when this object goes.
#include "intake/nmea.h"

#include <QLabel>
#include <QPointer>

#include <array>

class QFrame;

namespace corvane {

class ReceiverLines {
public:
    explicit ReceiverLines(QFrame& panel);
    ~ReceiverLines();
    ReceiverLines(const ReceiverLines&) = delete;
    ReceiverLines& operator=(const ReceiverLines&) = delete;

    void showFix(const NmeaPanel& panel);

private:
    std::array<QPointer<QLabel>, 5> labels_;
};

}  // namespace corvane
