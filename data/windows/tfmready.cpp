/*
 * Runs the waiting window's animation from a 100 ms timer: showWait paints frame 0 and starts the
 * timer, a tick paints the frame m_busyFrame points at, and hideWait stops the timer before it
 * closes the window. The pictures come from setFrames; without them the captions still show and
 * the picture area stays transparent.
 */
#include "data/windows/tfmready.h"

#include "platform/close_hand_over.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace corvane {

TfmReady::TfmReady(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fmReady"));
    setFixedSize(209, 171);

    m_imGlobus = new QLabel(this);
    m_imGlobus->setObjectName(QStringLiteral("imGlobus"));
    m_imGlobus->setGeometry(4, 4, 200, 163);
    m_imGlobus->setAttribute(Qt::WA_TranslucentBackground);

    m_label7 = new QLabel(QStringLiteral("Идет обработка данных. "), this);
    m_label7->setObjectName(QStringLiteral("Label7"));
    m_label7->setAlignment(Qt::AlignCenter);
    m_label7->setGeometry(0, 125, 209, 20);

    m_label8 = new QLabel(QStringLiteral("Пожалуйста подождите."), this);
    m_label8->setObjectName(QStringLiteral("Label8"));
    m_label8->setAlignment(Qt::AlignCenter);
    m_label8->setGeometry(0, 145, 209, 20);

    // The timer is a member, so it is destroyed before the QWidget base deletes its children and
    // leaves the child list by itself; the parent does not delete it a second time.
    m_tmGlobus.setParent(this);  // found by its name like the window's other parts
    m_tmGlobus.setObjectName(QStringLiteral("tmGlobus"));
    m_tmGlobus.setInterval(100);
    connect(&m_tmGlobus, &QTimer::timeout, this, &TfmReady::tmGlobusTimer);
}

void TfmReady::closeEvent(QCloseEvent* event)
{
    if (!handCloseToOwner(event, parentWidget() ? parentWidget()->window() : nullptr))
        QWidget::closeEvent(event);
}

void TfmReady::setFrames(const QVector<QPixmap>& frames)
{
    m_frames = frames;
}

QString TfmReady::caption() const
{
    return m_label7->text();
}

void TfmReady::showWait()
{
    centreOnScreen();
    // Frame 0 is painted at once below, so the first tick, 100 ms later, goes on with frame 1.
    m_busyFrame = 1;
    drawFrame(0);
    show();
    raise();
    m_tmGlobus.start();
}

void TfmReady::hideWait()
{
    m_tmGlobus.stop();
    close();
}

void TfmReady::setWaitCaption(const QString& caption)
{
    m_label7->setText(caption);
}

void TfmReady::tmGlobusTimer()
{
    drawFrame(m_busyFrame);
    ++m_busyFrame;
    if (m_busyFrame > 5)
        m_busyFrame = 0;
}

void TfmReady::drawFrame(int index)
{
    QPixmap canvas(m_imGlobus->size());
    canvas.fill(Qt::transparent);
    // An index past the supplied pictures leaves the cleared canvas, so fewer than six frames give
    // blank steps, not a read out of range.
    if (index >= 0 && index < m_frames.size()) {
        QPainter p(&canvas);
        p.drawPixmap(0, 0, m_frames[index]);
    }
    m_imGlobus->setPixmap(canvas);
}

void TfmReady::centreOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.center() - rect().center());
}

}  // namespace corvane
