#include "app/startup_splash.h"
#include "platform/close_hand_over.h"

#include "shell/status_log.h"
#include "shell/windows/tfmsplash.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace corvane {

StartupSplash::StartupSplash(TfmSplash& splash, StatusLog& log, QWidget* mainWindow, QObject* parent)
    : QObject(parent), splash_(&splash), log_(log), mainWindow_(mainWindow)
{
    connect(&log_, &StatusLog::currentRowChanged, this, &StartupSplash::showLine);
    qApp->installEventFilter(this);
}

StartupSplash::~StartupSplash()
{
    finish();
}

bool StartupSplash::isShowing() const
{
    return splash_ && splash_->isVisible();
}

void StartupSplash::finish()
{
    if (qApp)
        qApp->removeEventFilter(this);
    disconnect(&log_, nullptr, this, nullptr);
    if (splash_)
        splash_->close();
    splash_.clear();
}

void StartupSplash::showLine(int row)
{
    if (!splash_ || row < 0)
        return;
    // Painted at once: the work that logs runs on the main thread.
    splash_->say(log_.line(row));
}

bool StartupSplash::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The window manager's close to the splash, with the main window hidden
    // for the start-up: the main window asks its question (Yes ends the
    // start-up's waits); the splash stays.
    if (watched == splash_.data() && handCloseToOwner(event, mainWindow_.data()))
        return true;
    if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType() || !splash_)
        return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow() || w == splash_.data())
        return false;
    if (w == mainWindow_.data()) {
        // Hidden while the user logs in; shown again, it is the program.
        if (type == QEvent::Hide)
            mainHidden_ = true;
        else if (mainHidden_)
            finish();
        return false;
    }
    if (type == QEvent::Show && w->isModal() && !w->windowFlags().testFlag(Qt::SplashScreen))
        finish();
    return false;
}

}  // namespace corvane
