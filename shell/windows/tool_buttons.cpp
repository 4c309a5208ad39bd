/*
 * Builds tool buttons in three looks: icon, caption, or caption under an icon. The widget passed
 * in becomes the Qt parent and so owns the button, and where an icon is wanted its style supplies
 * it, so it must not be null there.
 */
#include "shell/windows/tool_buttons.h"

#include <QLayout>
#include <QToolButton>

namespace corvane {

QToolButton* iconToolButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setAutoRaise(true);
    return b;
}

QToolButton* textToolButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QToolButton* ribbonToolButton(QWidget* group, const char* name, const QString& caption, const QString& hint,
                              QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(group);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setIcon(group->style()->standardIcon(icon));
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // A group without a layout still gets its button as a child, but nothing positions it.
    if (QLayout* row = group->layout())
        row->addWidget(b);
    return b;
}

}  // namespace corvane
