#pragma once
// A click on a widget that is no button (a colour swatch, a picture): the
// filter, installed on the widget and owned by it, emits clicked() at each
// mouse release there and lets the event go on.
#include <QObject>

class QWidget;

namespace corvane {

class ReleaseClick : public QObject {
    Q_OBJECT
public:
    // Installs itself on `widget`.
    explicit ReleaseClick(QWidget* widget);
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void clicked();
};

}  // namespace corvane
