#pragma once
// The mouse wheel is switched off for the whole program: installed on the
// application, this filter swallows every wheel event before any widget
// sees it. All other events pass unchanged.
#include <QObject>

namespace corvane {

class WheelFilter : public QObject {
    Q_OBJECT
public:
    explicit WheelFilter(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace corvane
