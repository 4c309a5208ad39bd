#pragma once
// The polling timers of the run. Each timer is made and driven by the class
// whose work it does (the tracking countdown and the lamps by the monitor,
// the deferred re-lay by the map view, ...); an owner whose timer polls
// while the program runs registers it here, so that timers_off (closing,
// applying the options) stops every one of them without knowing their
// owners. A timer deleted by its owner drops out of the list.
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <vector>

namespace corvane {

class PollingTimers : public QObject {
    Q_OBJECT
public:
    void add(QTimer* timer);
    // Stops every registered timer that is still there.
    void stopAll();
    // The object names of the timers still there, in registration order.
    QStringList names() const;

signals:
    // stopAll has stopped them.
    void stopped();

private:
    std::vector<QPointer<QTimer>> timers_;
};

}  // namespace corvane
