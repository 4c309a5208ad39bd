/*
 * Asks for one line of text in a modal dialog. The edit itself holds the text, so it outlives each
 * run of ask(), which copies it out only when the dialog was accepted.
 */
#include "geo/windows/tfmcomment.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TfmComment::TfmComment(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmComment"));
    setWindowTitle(QStringLiteral("Примечание"));
    auto* layout = new QVBoxLayout(this);
    lbComment = new QLabel(QStringLiteral("Текст примечания:"), this);
    lbComment->setObjectName(QStringLiteral("lbComment"));
    layout->addWidget(lbComment);
    edComment = new QLineEdit(this);
    edComment->setObjectName(QStringLiteral("edComment"));
    lbComment->setBuddy(edComment);
    layout->addWidget(edComment);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btOk"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btCancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter in the line is OK, whichever button is the default.
    connect(edComment, &QLineEdit::returnPressed, this, &QDialog::accept);
}

bool TfmComment::ask(QString* text)
{
    // On cancel *text is untouched, but whatever was typed stays in the edit and appears at the
    // next showing.
    if (exec() != QDialog::Accepted)
        return false;
    // A null pointer is allowed for a caller that wants only the yes or no; it can still read
    // edComment.
    if (text)
        *text = edComment->text();
    return true;
}

void TfmComment::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Done at each show, not once in the constructor, because the edit keeps its old text: typing
    // then replaces it.
    edComment->selectAll();
    edComment->setFocus();
}

}  // namespace corvane
