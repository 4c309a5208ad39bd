#pragma once
// The running program: the state every module shares (settings, session),
// the three reporting channels (status log, error panel, message balloon),
// the seams to the other subsystems, and every window in creation order.
// One App exists per run; modules get it, or the parts of it they need, by
// reference. Tests build their own.
#include "shell/error_log.h"
#include "shell/frame.h"
#include "shell/window_set.h"
#include "shell/message_balloon.h"
#include "shell/polling_timers.h"
#include "shell/seams.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "shell/status_log.h"
#include "shell/users.h"

#include <QPointer>
#include <QString>
#include <QStringView>

#include <vector>

class QObject;
class QWidget;

namespace corvane {

inline constexpr char kProgramVersion[] = "1.0.31.10.2013";
// Caption of the main window and the application title; the updater finds
// the running program by it.
inline constexpr char kProgramTitle[] = "Tarvisk";

class App {
public:
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    Settings settings;
    Session session;
    Seams seams;
    ErrorLog errorLog;
    StatusLog statusLog;
    MessageBalloon balloon;
    // The polling timers their owners registered (timers_off stops them).
    PollingTimers pollingTimers;
    // The users and the logged-in user's rights (rightDenied, get_filter).
    Users users{settings, session};
    QString programVersion = QString::fromLatin1(kProgramVersion);

    // Windows, in creation order. The App owns them and deletes them in
    // reverse order; a window deleted elsewhere drops out of the list.
    void addWindow(QObject* window);
    std::vector<QObject*> windows() const;
    // The windows the program talks to, filled as they are created.
    WindowSet forms;
    // The window whose object name (its variable name) is `variable`.
    QObject* window(QStringView variable) const;
    template <class T>
    T* window(QStringView variable) const
    {
        return qobject_cast<T*>(window(variable));
    }
    // The main window `Form1` (the first window), or null.
    QWidget* mainWindow() const;
    // The main window as the frame logic talks to; null while there is none.
    Frame* frame() const { return frame_; }
    void setFrame(Frame* frame) { frame_ = frame; }

    // Status log line: appended, or in place of the last line.
    void Memo_Lines_Add(const QString& text, bool append = true);
    // Error panel entry with date and time; shows the panel.
    void errors_Lines_Add(const QString& text);
    // The application-wide exception handler: "message: ClassName" into the
    // status log and the error panel; a failure of the ribbon (`MainPager`)
    // goes to the status log only and expands the ribbon again.
    void MyExcept(const QObject* sender, const QString& message);
    void MyExcept(const QString& className, const QString& objectName, const QString& message);
    int OperationComplete(const QString& text);

private:
    std::vector<QPointer<QObject>> windows_;
    Frame* frame_ = nullptr;
};

// A long operation on the main thread, from start to end: clears the stale
// stop requests, locks the selection controls and shows the progress panel
// and the break button; the destructor undoes the lock and hides both.
class LongOperation {
public:
    explicit LongOperation(App& app, bool withProgress = true);
    ~LongOperation();
    LongOperation(const LongOperation&) = delete;
    LongOperation& operator=(const LongOperation&) = delete;

    void setProgress(int percent);

private:
    App& app_;
    bool withProgress_;
};

}  // namespace corvane
