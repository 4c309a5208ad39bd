#include "geo/windows/tfmmagnify.h"

#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

namespace corvane {

TfmMagnify::TfmMagnify(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmMagnify"));
    setWindowTitle(QStringLiteral("Фото"));
    setFixedSize(kWidth, kHeight);
    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setScaledContents(true);
    Image->setGeometry(0, 0, kWidth, kHeight);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setReadOnly(true);
    Memo->setGeometry(0, kHeight - 110, kWidth, 110);
    btComment = new QPushButton(QStringLiteral("Показать комментарии"), this);
    btComment->setObjectName(QStringLiteral("btComment"));
    btClose = new QPushButton(QStringLiteral("Убрать комментарии"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    for (QPushButton* b : {btComment, btClose}) {
        b->adjustSize();
        b->move(kWidth - b->width() - 6, 6);
    }
    connect(btComment, &QPushButton::clicked, this, &TfmMagnify::btCommentClick);
    connect(btClose, &QPushButton::clicked, this, &TfmMagnify::btCloseClick);
    reset();
}

void TfmMagnify::setPhoto(const QImage& photo, const QString& comment)
{
    if (photo.isNull())
        Image->clear();
    else
        Image->setPixmap(QPixmap::fromImage(photo));
    Memo->setPlainText(comment);
}

void TfmMagnify::reset()
{
    Memo->hide();
    btClose->hide();
    btComment->show();
}

void TfmMagnify::btCommentClick()
{
    Memo->show();
    btComment->hide();
    btClose->show();
}

void TfmMagnify::btCloseClick()
{
    reset();
}

void TfmMagnify::showEvent(QShowEvent* event)
{
    reset();
    QDialog::showEvent(event);
}

}  // namespace corvane
