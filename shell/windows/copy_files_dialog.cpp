/*
 * Runs a file copy on the calling thread and connects it to a progress window and a replace
 * question. run() hands CopyFiles a local observer that moves the bar, reports a cancel and passes
 * replace questions to askReplace(). The progress window is created once and reused, while a "Yes
 * to all" answer lasts for a single run.
 */
#include "shell/windows/copy_files_dialog.h"

#include "shell/files.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QProgressDialog>

namespace corvane {
namespace {

constexpr int kScale = 1000;  // the bar counts thousandths of the bytes

}  // namespace

CopyFilesDialog::CopyFilesDialog(QWidget* owner)
    : owner_(owner), progress_(new QProgressDialog(owner))
{
    progress_->setObjectName(QStringLiteral("copyProgress"));
    progress_->setWindowTitle(QStringLiteral("Копирование файлов"));
    progress_->setLabelText(QStringLiteral("Копирование..."));
    progress_->setCancelButtonText(QStringLiteral("Отмена"));
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(500);
    progress_->setAutoReset(false);
    progress_->setAutoClose(false);
    progress_->setRange(0, kScale);
    // Stops the timer QProgressDialog starts on construction, which would otherwise show the
    // window with no copy running.
    progress_->reset();
    progress_->hide();
}

CopyFilesDialog::~CopyFilesDialog()
{
    // The owner is also the Qt parent and deletes its children, so this object has to be destroyed
    // before its owner.
    delete progress_;
}

bool CopyFilesDialog::askReplace(const QString& existing)
{
    // Comes first, so that after "Yes to all" neither the callback nor the message box asks again.
    if (replaceAll_)
        return true;
    if (answerReplace)
        return answerReplace(existing);
    const auto answer = QMessageBox::question(
        owner_, QStringLiteral("Копирование файлов"),
        QStringLiteral("Файл %1 уже существует. Заменить его?").arg(existing),
        QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::YesToAll)
        replaceAll_ = true;
    return answer == QMessageBox::Yes || answer == QMessageBox::YesToAll;
}

bool CopyFilesDialog::run(const QString& from, const QString& to)
{
    replaceAll_ = false;
    progress_->setLabelText(QStringLiteral("Копирование %1").arg(from));
    // The progress window follows the copy and its cancel button stops it;
    // a file to be replaced is asked about first.
    class Observer final : public CopyObserver {
    public:
        explicit Observer(CopyFilesDialog& dialog) : dialog_(dialog) {}
        bool progress(qint64 done, qint64 total) override
        {
            // An empty total counts as done, which avoids dividing by zero. 3000 of 4000 bytes
            // give 750.
            const int value = total > 0 ? static_cast<int>(done * kScale / total) : kScale;
            dialog_.progress_->setValue(value);
            // The copy occupies this thread, so a click on the cancel button is only seen when
            // events are processed here.
            QCoreApplication::processEvents();
            return !dialog_.progress_->wasCanceled();
        }
        bool confirmReplace(const QString& existing) override { return dialog_.askReplace(existing); }

    private:
        CopyFilesDialog& dialog_;
    } observer(*this);
    const bool copied = CopyFiles(from, to, observer);
    // Auto close is off, so the window has to be hidden here after success and failure alike.
    progress_->hide();
    if (!copied) {
        const QString text = QString::fromLatin1(kFileCopyCancelled);
        if (showMessage)
            showMessage(text);
        else
            QMessageBox::information(owner_, QString(), text);
    }
    return copied;
}

}  // namespace corvane
