#pragma once
// A file copy as the user sees it: a progress window with a cancel button,
// a question before an existing file is replaced, and the plain message
// "File copy process cancelled" when the copy fails or is cancelled.
#include <QString>

#include <functional>

class QProgressDialog;
class QWidget;

namespace corvane {

class CopyFilesDialog {
public:
    explicit CopyFilesDialog(QWidget* owner);
    ~CopyFilesDialog();
    CopyFilesDialog(const CopyFilesDialog&) = delete;
    CopyFilesDialog& operator=(const CopyFilesDialog&) = delete;

    // CopyFiles(from, to) with the windows above; true when everything was
    // copied.
    bool run(const QString& from, const QString& to);

    // The progress window (its cancel button stops the copy).
    QProgressDialog* progress() const { return progress_; }

    // Default: a question with Yes, Yes to all and No (No cancels the copy).
    // Tests answer it here instead.
    std::function<bool(const QString& existing)> answerReplace;
    // Default: a plain message box owned by the owner window.
    std::function<void(const QString& text)> showMessage;

private:
    bool askReplace(const QString& existing);

    QWidget* owner_;
    QProgressDialog* progress_;
    bool replaceAll_ = false;
};

}  // namespace corvane
