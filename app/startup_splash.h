#pragma once
// The splash stays up from the program's first moment until the user has
// something to answer: the login dialog, a message box or the main window.
// Meanwhile it shows the status log's lines (the private server starting,
// the program database being made), so a first start on a new data root,
// which makes the database for several seconds, never shows an empty
// screen. A close request from the window manager to the splash is handed
// to the main window, whose close asks the program's question and ends the
// start-up's waits on Yes (the wait box does the same by itself).
#include <QObject>
#include <QPointer>

namespace corvane {

class StatusLog;
class TfmSplash;

class StartupSplash : public QObject {
    Q_OBJECT
public:
    // Follows `log` and closes `splash` at the first window that is meant
    // for the user: a modal dialog or box, or `mainWindow` shown again
    // (it is shown once, hidden for the login, and shown after it).
    StartupSplash(TfmSplash& splash, StatusLog& log, QWidget* mainWindow, QObject* parent = nullptr);
    ~StartupSplash() override;

    // Closes the splash now (the start-up has ended either way).
    void finish();
    bool isShowing() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLine(int row);

    QPointer<TfmSplash> splash_;
    StatusLog& log_;
    QPointer<QWidget> mainWindow_;
    bool mainHidden_ = false;
};

}  // namespace corvane
