#pragma once
// The player strip under the map (`paPlayer`): the step buttons, the play
// button, the event buttons, "Весь маршрут", the time label, the speed
// factor and the track bar with its minus and plus buttons. It shows the
// TrackPlayer's state and hands every click to it.
#include <QWidget>

class QCheckBox;
class QLabel;
class QSlider;
class QSpinBox;
class QToolButton;

namespace corvane {

class TrackPlayer;

class PlayerBar : public QWidget {
    Q_OBJECT
public:
    // Image indexes of the play button: 4 play, 5 pause.
    static constexpr int kPlayImage = 4;
    static constexpr int kPauseImage = 5;

    PlayerBar(TrackPlayer& player, bool wholeRoute, QWidget* parent = nullptr);

    QToolButton* AdvGlowButton1 = nullptr;  // "В начало маршрута"
    QToolButton* AdvGlowButton2 = nullptr;  // "На одну точку назад"
    QToolButton* btBackAct = nullptr;       // "На одну активную точку назад", Tag 1
    QToolButton* btPlay = nullptr;
    QToolButton* btForwardAct = nullptr;    // "На одну активную точку вперед", Tag 2
    QToolButton* AdvGlowButton5 = nullptr;  // "На одну точку вперед"
    QToolButton* AdvGlowButton6 = nullptr;  // "В конец маршрута"
    QCheckBox* chAllRoute = nullptr;        // "Весь маршрут"
    QLabel* lbTime = nullptr;
    QSpinBox* spSpeed = nullptr;
    QToolButton* btMinus = nullptr;
    QSlider* trTime = nullptr;
    QToolButton* btPlus = nullptr;

    // The play button's picture: kPlayImage or kPauseImage.
    int playImage() const { return playImage_; }

private:
    void showPlaying(bool playing);
    void showEnabled(bool enabled);

    TrackPlayer& player_;
    int playImage_ = kPlayImage;
};

}  // namespace corvane
