/*
 * Builds a small modal form around one line edit and lets OK through only after the text passes a
 * check. The subclass supplies the texts and object names through Names. Both buttons are
 * connected here: cancel rejects at once, while OK goes through okClick(), which either accepts or
 * leaves the dialog open.
 */
#include "geo/windows/group_name_dialog.h"

#include "geo/bookmark_edit.h"
#include "shell/windows/dialog_buttons.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

GroupNameDialog::GroupNameDialog(const Names& names, QWidget* parent) : QDialog(parent)
{
    setObjectName(QLatin1String(names.window));
    setWindowTitle(names.title);
    auto* column = new QVBoxLayout(this);
    auto* caption = new QLabel(names.caption, this);
    caption->setObjectName(QLatin1String(names.label));
    column->addWidget(caption);
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(256);
    column->addWidget(edName);
    lbRefused = new QLabel(this);
    lbRefused->setObjectName(QStringLiteral("lbRefused"));
    lbRefused->setStyleSheet(QStringLiteral("color: #b00000"));
    lbRefused->hide();
    column->addWidget(lbRefused);
    std::tie(ok_, cancel_)
        = addDialogButtons(this, column, names.ok, QStringLiteral("OK"), names.cancel, QStringLiteral("Отмена"));
    connect(ok_, &QPushButton::clicked, this, [this] { okClick(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The message applies to the text that was refused, so the first change to the edit takes it
    // away.
    connect(edName, &QLineEdit::textChanged, lbRefused, &QWidget::hide);
}

QString GroupNameDialog::name() const
{
    return edName->text();
}

void GroupNameDialog::okClick()
{
    const QString n = name();
    // An empty name keeps the dialog open without a message; only a name that validGroupName()
    // turns down gets one.
    if (n.isEmpty())
        return;
    if (!validGroupName(n)) {
        lbRefused->setText(QStringLiteral("Имя группы не может содержать символ \"|\""));
        lbRefused->show();
        return;
    }
    accept();
}

}  // namespace corvane
