/*
 * Asks for one line of text and closes with OK only if something was entered. The button and the
 * Enter key both lead to btOkClick(), which does the check; the text stays in the field for the
 * caller to read.
 */
#include "data/windows/tfmdriver.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TfmDriver::TfmDriver(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmDriver"));
    setWindowTitle(QStringLiteral("Водитель..."));

    auto* label = new QLabel(QStringLiteral("Введите данные о водителе:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_edDriver = new QLineEdit(this);
    m_edDriver->setObjectName(QStringLiteral("edDriver"));
    m_btOk = new QPushButton(QStringLiteral("ОК"), this);
    m_btOk->setObjectName(QStringLiteral("btOk"));
    m_btOk->setDefault(true);  // Enter
    m_btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_btCancel->setObjectName(QStringLiteral("btCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btOk);
    buttons->addWidget(m_btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_edDriver);
    layout->addLayout(buttons);

    connect(m_btOk, &QPushButton::clicked, this, [this] { btOkClick(); });
    connect(m_btCancel, &QPushButton::clicked, this, [this] { btCancelClick(); });
}

void TfmDriver::btOkClick()
{
    // An empty text leaves the dialog open without a message. Spaces are not trimmed, so a text of
    // one space is accepted.
    if (!m_edDriver->text().isEmpty())
        accept();
}

void TfmDriver::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // With the text selected and focused, typing at once replaces a name filled in beforehand.
    m_edDriver->selectAll();
    m_edDriver->setFocus();
}

}  // namespace corvane
