#pragma once
// The photo of a bookmark with its comment (`fmMagnify`, "Фото"): a fixed
// 640 x 480 client area with the photo stretched over it and the comment
// memo at the bottom. Each showing starts with the memo hidden and the
// button "Показать комментарии"; that button shows the memo and gives way to
// "Убрать комментарии", which returns to the start.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

class TfmMagnify : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    explicit TfmMagnify(QWidget* parent = nullptr);

    QLabel* Image = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QPushButton* btComment = nullptr;
    QPushButton* btClose = nullptr;

    // The photo (an empty picture for none) and the comment.
    void setPhoto(const QImage& photo, const QString& comment);
    // The memo hidden and btComment shown (the state every showing starts in).
    void reset();
    void btCommentClick();
    void btCloseClick();

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace corvane
