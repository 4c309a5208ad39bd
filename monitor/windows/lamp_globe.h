#pragma once
// The wait globe of the panel `paGlobus` (`imGlobus`): on black, the globe
// picture of the lamp tick's last frame, centred, with "Идет обработка
// данных." and "Пожалуйста, подождите!!!" in outlined green. Painted in the
// paint event; the lamp tick asks for the repaint.
#include <QWidget>

namespace corvane {

class LampTick;

class LampGlobe : public QWidget {
    Q_OBJECT
public:
    LampGlobe(const LampTick& tick, QWidget* parent = nullptr);

    // Paints onto any painter of the widget's size.
    void paintGlobe(QPainter& painter) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const LampTick& tick_;
};

}  // namespace corvane
