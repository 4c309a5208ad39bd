/*
 * Builds a one-line name form whose OK is ignored while the edit is empty. The constructor lays
 * out the controls, and showEvent() prepares the edit each time the dialog appears.
 */
#include "geo/windows/name_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace corvane {

NameDialog::NameDialog(const char* window, const QString& title, const QString& caption, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QLatin1String(window));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    if (!caption.isEmpty()) {
        auto* lbName = new QLabel(caption, this);
        lbName->setObjectName(QStringLiteral("lbName"));
        layout->addWidget(lbName);
    }
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    layout->addWidget(edName);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // The box's accepted signal does not close the dialog by itself, so this check decides. Spaces
    // alone count as a name, since the text is not trimmed.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!edName->text().isEmpty())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void NameDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edName->selectAll();
    edName->setFocus();
}

}  // namespace corvane
