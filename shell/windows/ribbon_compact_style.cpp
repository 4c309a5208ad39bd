/*
 * Shows tool buttons with a two-line caption joined onto one line, over a base style named like
 * the application's. A button's size is reached in two ways, through sizeFromContents when the
 * button asks its style and through smallSize when a group shrinks it; both end in oneLineSize.
 * Drawing swaps the text in a copy of the option, so the button itself is never changed.
 */
#include "shell/windows/ribbon_compact_style.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QStyleOptionToolButton>
#include <QToolButton>

namespace corvane {

QString oneLineCaption(const QString& caption)
{
    return QString(caption).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

RibbonCompactStyle::RibbonCompactStyle(const QString& baseKey) : QProxyStyle(baseKey) {}

RibbonCompactStyle* RibbonCompactStyle::instance()
{
    static QPointer<RibbonCompactStyle> style;
    // The pointer turns null when the application deletes the style, so a later call makes a new
    // one.
    if (!style) {
        // Built from the name, the proxy gets a base style of its own; given the application's
        // style object it would take ownership of it.
        style = new RibbonCompactStyle(QApplication::style()->name());
        style->setParent(qApp);
    }
    return style;
}

QSize RibbonCompactStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                           const QSize& contentsSize, const QWidget* widget) const
{
    const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
    if (type != CT_ToolButton || !tool || tool->toolButtonStyle != Qt::ToolButtonTextBesideIcon ||
        !tool->text.contains(QLatin1Char('\n')))
        return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    // The button measured its caption on two lines; measure it on one.
    return oneLineSize(*tool, widget);
}

QSize RibbonCompactStyle::oneLineSize(const QStyleOptionToolButton& option, const QWidget* widget) const
{
    // As the button itself measures: two blanks of room, 4 px after the icon.
    const QFontMetrics fm = widget ? widget->fontMetrics() : option.fontMetrics;
    QSize text = fm.size(Qt::TextShowMnemonic, oneLineCaption(option.text));
    text.setWidth(text.width() + fm.horizontalAdvance(QLatin1Char(' ')) * 2);
    // With a 16 px icon, a 60 px caption and 3 px blanks: 16 + 4 + 66 = 86 wide.
    QSize size(option.iconSize.width() + 4 + text.width(), std::max(option.iconSize.height(), text.height()));
    // A menu button's arrow was in the width the button gave.
    if (const auto* button = qobject_cast<const QToolButton*>(widget);
        button && button->popupMode() == QToolButton::MenuButtonPopup)
        size.rwidth() += pixelMetric(PM_MenuButtonIndicator, &option, widget);
    // The base class is named outright: option.text still has its line break, so this class's own
    // override would come back here without end.
    return QProxyStyle::sizeFromContents(CT_ToolButton, &option, size, widget);
}

QSize RibbonCompactStyle::smallSize(const QToolButton* button) const
{
    QStyleOptionToolButton option;
    // initStyleOption is protected in QToolButton, so what the measuring reads is filled in by
    // hand.
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    option.toolButtonStyle = Qt::ToolButtonTextBesideIcon;
    option.subControls = SC_ToolButton;
    if (button->popupMode() == QToolButton::MenuButtonPopup) {
        option.subControls |= SC_ToolButtonMenu;
        option.features |= QStyleOptionToolButton::MenuButtonPopup;
    }
    return oneLineSize(option, button);
}

void RibbonCompactStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
    if (element != CE_ToolButtonLabel || !tool) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QStyleOptionToolButton oneLine(*tool);
    oneLine.text = oneLineCaption(tool->text);
    QProxyStyle::drawControl(element, &oneLine, painter, widget);
}

}  // namespace corvane
