#pragma once
// The updater's window: the source and target of the download, the log,
// the download buttons, the progress and segment bars and the statistics
// line. The download starts when the window is shown; a complete download
// is installed after the user's OK; an installation an earlier updater was
// killed in the middle of is taken up at once.
#include <QMainWindow>

#include "shell/message_balloon.h"
#include "updater/installer.h"
#include "updater/multipart_download.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace corvane::updater {

class SegmentBar;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // `dataRoot` ends in a slash; `argument` is the command line ("beta").
    TForm1(const QString& dataRoot, const QString& argument, QWidget* parent = nullptr);

    // The update host: CORVANE_UPDATE_BASE_URL when set, else the constant.
    static QString baseUrl();

    MessageBalloon& Assistant() { return m_assistant; }
    UpdateLayout layout() const { return m_layout; }
    void setStopTimeouts(StopTimeouts t) { m_timeouts = t; }
    // Pause before the n-th automatic restart of an incomplete download.
    void setRetryDelays(QList<int> ms) { m_retryDelays = std::move(ms); }
    qint64 expectedSize() const { return m_expectedSize; }
    // The updater's own file, removed after a successful installation.
    void setOwnFile(const QString& path) { m_ownFile = path; }

    void Display(const QString& text);

    void btStartClick();
    void btStopClick();
    void btPauseClick();
    void btResumeClick();
    void btCleanClick();
    void btCloseClick();

signals:
    void installFinished(bool ok);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setButtons(bool start, bool stop, bool pause, bool resume);
    void setStopped() { setButtons(true, false, false, false); }
    void MPHttpDisplay(const QString& line);
    void MPHttpRequestDone(int status, const QString& reason);
    void install();
    // The installation itself (after the OK, or at once when an earlier run
    // was killed in the middle of it).
    void runInstaller();

    UpdateLayout m_layout;
    StopTimeouts m_timeouts;
    QString m_argument;
    QString m_ownFile;
    bool m_shown = false;
    qint64 m_expectedSize = 0;
    int m_retries = 0;
    QList<int> m_retryDelays{2000, 5000, 10000};
    MultipartDownload m_http;
    MessageBalloon m_assistant;

    QLineEdit* edURL;
    QLineEdit* edFile;
    QPlainTextEdit* DisplayMemo;
    QPushButton* btStart;
    QPushButton* btStop;
    QPushButton* btPause;
    QPushButton* btResume;
    QPushButton* btClean;
    QPushButton* btClose;
    QLabel* lbLoad;
    QProgressBar* pb;
    SegmentBar* mpBar;
    QStatusBar* sb;
};

}  // namespace corvane::updater
