/*
 * Builds a row of playback controls and ties it to a TrackPlayer in both directions. Clicks and
 * edits call the player's methods, while the player's signals bring back position, range, speed,
 * time text and the playing and enabled states. The slider and the speed box both send and show a
 * value, so slots that write to them from the player's side block their signals first; otherwise a
 * shown value would be sent back as if the user had set it. The player is held by reference and
 * must outlive the bar's use of it.
 */
#include "monitor/windows/player_bar.h"

#include "shell/windows/tool_buttons.h"

#include "monitor/track_player.h"
#include "shell/language.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

namespace corvane {

PlayerBar::PlayerBar(TrackPlayer& player, bool wholeRoute, QWidget* parent) : QWidget(parent), player_(player)
{
    setObjectName(QStringLiteral("playerBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(2);
    AdvGlowButton1 = iconToolButton(this, "AdvGlowButton1", QStringLiteral("В начало маршрута"), QStyle::SP_MediaSkipBackward);
    AdvGlowButton2 = iconToolButton(this, "AdvGlowButton2", QStringLiteral("На одну точку назад"), QStyle::SP_MediaSeekBackward);
    btBackAct = iconToolButton(this, "btBackAct", QStringLiteral("На одну активную точку назад"), QStyle::SP_ArrowBack);
    // The click handlers below pass 1 and 2 to btBackActClick as literals and do not read this
    // property, so the two must be changed together.
    btBackAct->setProperty("Tag", 1);
    btPlay = iconToolButton(this, "btPlay", restr(385), QStyle::SP_MediaPlay);
    btForwardAct = iconToolButton(this, "btForwardAct", QStringLiteral("На одну активную точку вперед"), QStyle::SP_ArrowForward);
    btForwardAct->setProperty("Tag", 2);
    AdvGlowButton5 = iconToolButton(this, "AdvGlowButton5", QStringLiteral("На одну точку вперед"), QStyle::SP_MediaSeekForward);
    AdvGlowButton6 = iconToolButton(this, "AdvGlowButton6", QStringLiteral("В конец маршрута"), QStyle::SP_MediaSkipForward);
    chAllRoute = new QCheckBox(QStringLiteral("Весь маршрут"), this);
    chAllRoute->setObjectName(QStringLiteral("chAllRoute"));
    chAllRoute->setChecked(wholeRoute);
    lbTime = new QLabel(player.timeText(), this);
    lbTime->setObjectName(QStringLiteral("lbTime"));
    // Room for a full date and time plus 8 pixels, so that the row does not shift as the text
    // changes length.
    lbTime->setMinimumWidth(lbTime->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00")) + 8);
    spSpeed = new QSpinBox(this);
    spSpeed->setObjectName(QStringLiteral("spSpeed"));
    // The range goes before the value, which would otherwise be clamped to the spin box's default
    // 0 to 99. No slot is connected yet, so this first value is not sent to the player.
    spSpeed->setRange(TrackPlayer::kMinSpeed, TrackPlayer::kMaxSpeed);
    spSpeed->setValue(player.speed());
    spSpeed->setToolTip(QStringLiteral("Скорость воспроизведения"));
    btMinus = iconToolButton(this, "btMinus", QStringLiteral("-"), QStyle::SP_ArrowLeft);
    trTime = new QSlider(Qt::Horizontal, this);
    trTime->setObjectName(QStringLiteral("trTime"));
    trTime->setRange(player.minimum(), player.maximum());
    trTime->setValue(player.position());
    trTime->setSingleStep(1);
    trTime->setPageStep(1);
    btPlus = iconToolButton(this, "btPlus", QStringLiteral("+"), QStyle::SP_ArrowRight);
    // The order here is the order on screen. The slider is added separately because it alone takes
    // the stretch, and btPlus has to follow it.
    for (QWidget* w : std::initializer_list<QWidget*>{AdvGlowButton1, AdvGlowButton2, btBackAct, btPlay, btForwardAct,
                                                      AdvGlowButton5, AdvGlowButton6, chAllRoute, lbTime, spSpeed,
                                                      btMinus})
        row->addWidget(w);
    row->addWidget(trTime, 1);
    row->addWidget(btPlus);

    connect(AdvGlowButton1, &QToolButton::clicked, this, [this] { player_.AdvGlowButton1Click(); });
    connect(AdvGlowButton2, &QToolButton::clicked, this, [this] { player_.AdvGlowButton2Click(); });
    connect(btBackAct, &QToolButton::clicked, this, [this] { player_.btBackActClick(1); });
    connect(btPlay, &QToolButton::clicked, this, [this] { player_.btPlayClick(); });
    connect(btForwardAct, &QToolButton::clicked, this, [this] { player_.btBackActClick(2); });
    connect(AdvGlowButton5, &QToolButton::clicked, this, [this] { player_.AdvGlowButton5Click(); });
    connect(AdvGlowButton6, &QToolButton::clicked, this, [this] { player_.AdvGlowButton6Click(); });
    connect(btMinus, &QToolButton::clicked, this, [this] { player_.btMinusClick(); });
    connect(btPlus, &QToolButton::clicked, this, [this] { player_.btPlusClick(); });
    // A click only: the window state's restore of the box changes nothing else.
    connect(chAllRoute, &QCheckBox::clicked, this, [this](bool on) { player_.chAllRouteClick(on); });
    connect(spSpeed, &QSpinBox::valueChanged, this, [this](int v) { player_.spSpeedChange(v); });
    // When the player turns a move down and stands elsewhere, the slider goes back to the player's
    // position. With the player at 10 and the slider dragged to 12, a false from setPosition puts
    // the slider back to 10, and the blocker keeps that from calling setPosition again.
    connect(trTime, &QSlider::valueChanged, this, [this](int v) {
        if (!player_.setPosition(v) && v != player_.position()) {
            const QSignalBlocker block(trTime);
            trTime->setValue(player_.position());
        }
    });

    connect(&player, &TrackPlayer::positionChanged, this, [this](int p) {
        const QSignalBlocker block(trTime);
        trTime->setValue(p);
        // Paints at once instead of waiting for the event loop to reach a posted paint event.
        trTime->repaint();
    });
    connect(&player, &TrackPlayer::rangeChanged, this, [this](int maximum) {
        // setRange clamps the slider's value and would emit valueChanged. With the slider at 500
        // and a new maximum of 200, the player would be told to go to 200 as if the user had moved
        // there. The value is then read from the player, after the new range is in place.
        const QSignalBlocker block(trTime);
        trTime->setRange(player_.minimum(), maximum);
        trTime->setValue(player_.position());
    });
    connect(&player, &TrackPlayer::playingChanged, this, [this](bool on) { showPlaying(on); });
    connect(&player, &TrackPlayer::enabledChanged, this, [this](bool on) { showEnabled(on); });
    connect(&player, &TrackPlayer::timeTextChanged, lbTime, &QLabel::setText);
    connect(&player, &TrackPlayer::speedChanged, this, [this](int v) {
        const QSignalBlocker block(spSpeed);
        spSpeed->setValue(v);
    });
    // The signals report later changes only, so the player's present state is applied once by
    // hand.
    showEnabled(player.enabled());
    showPlaying(player.playing());
}

void PlayerBar::showPlaying(bool playing)
{
    // The index is only recorded for playImage(); the picture on the button comes from the widget
    // style. Both must change together with the hint.
    playImage_ = playing ? kPauseImage : kPlayImage;
    btPlay->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    btPlay->setToolTip(restr(playing ? 386 : 385));
}

void PlayerBar::showEnabled(bool enabled)
{
    // lbTime is left out and stays enabled. The slider is also hidden while the player is
    // disabled.
    for (QWidget* w : std::initializer_list<QWidget*>{AdvGlowButton1, AdvGlowButton2, btBackAct, btPlay, btForwardAct,
                                                      AdvGlowButton5, AdvGlowButton6, chAllRoute, spSpeed, btMinus,
                                                      trTime, btPlus})
        w->setEnabled(enabled);
    trTime->setVisible(enabled);
}

}  // namespace corvane
