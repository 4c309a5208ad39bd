#include "data/windows/main_thread_progress.h"

#include "shell/app.h"
#include "shell/frame.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

namespace corvane {

MainThreadProgress::MainThreadProgress(App& app, qint64 total, QProgressBar* bar, QLabel* label)
    : app_(app), bar_(bar), label_(label)
{
    if (Frame* f = app_.frame()) {
        savedText_ = f->statusText(StatusPanel::Activity);
        f->disable_controls(true);
        f->invisible(true);
        f->setProgress(0);
    }
    if (label_)
        savedLabel_ = label_->text();
    if (bar_) {
        bar_->setVisible(true);
        bar_->setRange(0, 1000);
        bar_->setValue(0);
    }
    setTotal(total);
    QCoreApplication::processEvents();
}

MainThreadProgress::~MainThreadProgress()
{
    if (Frame* f = app_.frame()) {
        f->invisible(false);
        f->setStatusText(StatusPanel::Activity, savedText_);
        f->disable_controls(false);
    }
    // The counts were the work's; the label shows what it showed before
    // (a count left there would stay in the old language after a switch).
    if (label_)
        label_->setText(savedLabel_);
}

void MainThreadProgress::setTotal(qint64 total)
{
    // The bar keeps its place: a total told again (at every step) must not
    // show 0 until the next step.
    total_ = total;
    if (bar_)
        bar_->setRange(0, 1000);
}

bool MainThreadProgress::step(qint64 done)
{
    const int permille = total_ > 0 ? int(qMin<qint64>(1000, done * 1000 / total_)) : 0;
    const QString line = QString::number(total_) + QLatin1Char('/') + QString::number(done);
    if (Frame* f = app_.frame()) {
        f->setProgress(permille / 10);
        f->setStatusText(StatusPanel::Activity, line);
    }
    if (bar_)
        bar_->setValue(permille);
    if (label_)
        label_->setText(line);
    QCoreApplication::processEvents();
    return !app_.session.closing;
}

bool MainThreadProgress::text(const QString& text)
{
    if (Frame* f = app_.frame())
        f->setStatusText(StatusPanel::Activity, text);
    if (label_)
        label_->setText(text);
    QCoreApplication::processEvents();
    return !app_.session.closing;
}

bool MainThreadProgress::percent(int value)
{
    if (Frame* f = app_.frame())
        f->setProgress(qBound(0, value, 100));
    if (bar_)
        bar_->setValue(qBound(0, value, 100) * 10);
    QCoreApplication::processEvents();
    return !app_.session.closing;
}

}  // namespace corvane
