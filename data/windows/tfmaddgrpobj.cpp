/*
 * Lets the user type one group name and confirms it. The constructor builds the controls and wires
 * the buttons; btApplyClick() accepts the dialog when there is text, the close button rejects it,
 * and the caller then reads the name through edName().
 */
#include "data/windows/tfmaddgrpobj.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TfmAddGrpObj::TfmAddGrpObj(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddGrpObj"));
    setWindowTitle(QStringLiteral("Группа объектов"));

    auto* label = new QLabel(QStringLiteral("Имя группы объектов:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_edName = new QLineEdit(this);
    m_edName->setObjectName(QStringLiteral("edName"));
    // Qt cuts typed and pasted text at 128 characters, so a caller gets no longer name from here.
    m_edName->setMaxLength(128);
    // Wide enough for a group's name and for the window's title to show whole.
    m_edName->setMinimumWidth(m_edName->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    m_btApply = new QPushButton(QStringLiteral("Применить"), this);
    m_btApply->setObjectName(QStringLiteral("btApply"));
    m_btApply->setToolTip(QStringLiteral("Добавить группу"));
    // Enter in the name field presses this button.
    m_btApply->setDefault(true);
    m_btClose = new QPushButton(QStringLiteral("Закрыть"), this);
    m_btClose->setObjectName(QStringLiteral("btClose"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btApply);
    buttons->addWidget(m_btClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_edName);
    layout->addLayout(buttons);

    connect(m_btApply, &QPushButton::clicked, this, [this] { btApplyClick(); });
    connect(m_btClose, &QPushButton::clicked, this, [this] { btCloseClick(); });
}

void TfmAddGrpObj::btApplyClick()
{
    // With no text the click does nothing: the dialog stays open and says nothing.
    if (!m_edName->text().isEmpty())
        accept();
}

}  // namespace corvane
