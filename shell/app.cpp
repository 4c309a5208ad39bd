/*
 * Sets up the program's shared state, owns its windows and routes messages to the status log, the
 * error panel and the balloon. An exception report passes through MyExcept, which writes to the
 * log first and then picks the panel or the ribbon by object name. LongOperation brackets a task:
 * its constructor locks the frame's controls and its destructor releases them, so leaving the
 * scope early, even by an exception, still unlocks them.
 */
#include "shell/app.h"

#include "shell/application.h"
#include "platform/heap_return.h"

#include <QObject>
#include <QWidget>

#include <algorithm>

namespace corvane {

App::App()
{
    // The redraws' large buffers go back to the system when freed.
    returnLargeBlocksToSystem();
    // A failed write of the log's file is shown in the error panel, not sent back into the log
    // that just failed.
    QObject::connect(&statusLog, &StatusLog::fileWriteFailed, &errorLog,
                     [this](const QString& message) { errorLog.errors_Lines_Add(message); });
    users.setBalloon(&balloon);
    QObject::connect(&users, &Users::logLine, &statusLog,
                     [this](const QString& line) { statusLog.Memo_Lines_Add(line, true); });
}

App::~App()
{
    statusLog.flush();
    // Newest first. Deleting a window also nulls the entries of its child objects, and deleting
    // null does nothing, so no window is deleted twice.
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        delete it->data();
    windows_.clear();
}

void App::addWindow(QObject* window)
{
    windows_.emplace_back(window);
}

std::vector<QObject*> App::windows() const
{
    std::vector<QObject*> out;
    out.reserve(windows_.size());
    for (const auto& w : windows_)
        if (w)
            out.push_back(w.data());
    return out;
}

QObject* App::window(QStringView variable) const
{
    for (const auto& w : windows_)
        if (w && w->objectName() == variable)
            return w.data();
    return nullptr;
}

QWidget* App::mainWindow() const
{
    // A deleted first window leaves its null entry at the front, so the result is then null, not
    // the second window.
    return windows_.empty() ? nullptr : qobject_cast<QWidget*>(windows_.front().data());
}

void App::Memo_Lines_Add(const QString& text, bool append)
{
    statusLog.Memo_Lines_Add(text, append);
}

void App::errors_Lines_Add(const QString& text)
{
    errorLog.errors_Lines_Add(text);
}

void App::MyExcept(const QObject* sender, const QString& message)
{
    MyExcept(shortClassName(sender), sender ? sender->objectName() : QString(), message);
}

void App::MyExcept(const QString& className, const QString& objectName, const QString& message)
{
    const QString text = message + QStringLiteral(": ") + className;
    statusLog.Memo_Lines_Add(text, true);
    if (objectName == QLatin1String("MainPager")) {
        if (frame_)
            frame_->expandRibbon();
    } else {
        errorLog.errors_Lines_Add(text);
    }
}

int App::OperationComplete(const QString& text)
{
    return balloon.OperationComplete(text);
}

LongOperation::LongOperation(App& app, bool withProgress) : app_(app), withProgress_(withProgress)
{
    // Cleared before the frame is looked at, so stale stop requests go even when there is no
    // frame.
    app_.session.clearBreakFlags();
    Frame* frame = app_.frame();
    if (!frame)
        return;
    frame->disable_controls(true);
    if (withProgress_) {
        frame->setProgress(0);
        frame->invisible(true);
        frame->showBreakButton(true);
    }
}

LongOperation::~LongOperation()
{
    // Fetched again, not kept from the constructor: the frame may have been unset meanwhile.
    Frame* frame = app_.frame();
    if (!frame)
        return;
    if (withProgress_) {
        frame->showBreakButton(false);
        frame->invisible(false);
    }
    frame->disable_controls(false);
}

void LongOperation::setProgress(int percent)
{
    if (Frame* frame = app_.frame())
        frame->setProgress(std::clamp(percent, 0, 100));
}

}  // namespace corvane
