#pragma once
// TfmReady: the small waiting window shown while runsql waits for its worker.
// No border, always on top, centred; an animated picture (frames 0..5 of the
// main window's clock pictures) and two caption lines. The box is the
// program's, not the user's to close: a close from the window manager
// (Alt+F4 on it) goes to the window it belongs to, the main window, which
// asks the program's question; Yes ends the wait with the program.
#include "data/wait_indicator.h"

#include <QPixmap>
#include <QTimer>
#include <QVector>
#include <QWidget>

class QLabel;

namespace corvane {

class TfmReady : public QWidget, public WaitIndicator {
    Q_OBJECT
public:
    explicit TfmReady(QWidget* parent = nullptr);

    // The animation pictures (the first six are shown): the main window's
    // globe pictures, given by the program's wiring.
    void setFrames(const QVector<QPixmap>& frames);
    int busyFrame() const { return m_busyFrame; }

    QString caption() const;

    // WaitIndicator
    void showWait() override;
    void hideWait() override;
    void setWaitCaption(const QString& caption) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void tmGlobusTimer();
    void drawFrame(int index);
    void centreOnScreen();

    QLabel* m_imGlobus = nullptr;
    QLabel* m_label7 = nullptr;
    QLabel* m_label8 = nullptr;
    QTimer m_tmGlobus;
    QVector<QPixmap> m_frames;
    int m_busyFrame = 0;
};

}  // namespace corvane
