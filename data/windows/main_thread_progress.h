#pragma once
// Progress of long database work that runs on the main thread: the status
// bar's progress panel and text ("total/done"), optionally a dialog's
// progress bar and label (refreshed every kProgressRows), window messages
// processed at every step, and the closing flag honoured. The main window's
// data controls stay locked while it lives; the status text is put back at
// the end.
#include "data/job_progress.h"

#include <QPointer>
#include <QString>
#include <QtGlobal>

class QLabel;
class QProgressBar;

namespace corvane {

class App;

class MainThreadProgress final : public JobProgress {
public:
    MainThreadProgress(App& app, qint64 total, QProgressBar* bar = nullptr, QLabel* label = nullptr);
    ~MainThreadProgress() override;
    MainThreadProgress(const MainThreadProgress&) = delete;
    MainThreadProgress& operator=(const MainThreadProgress&) = delete;

    void setTotal(qint64 total) override;
    // `done` of the total; false when the program is closing.
    bool step(qint64 done) override;
    // A text of its own in the status bar (and the label).
    bool text(const QString& text) override;
    // Percent 0..100 (the zip's progress).
    bool percent(int value) override;

private:
    App& app_;
    qint64 total_ = 0;
    QPointer<QProgressBar> bar_;
    QPointer<QLabel> label_;
    QString savedText_;
    QString savedLabel_;
};

}  // namespace corvane
