#pragma once
// The look of a ribbon button shown small: its caption on one line beside
// the icon. The button's own text is left as it is (a two-line caption keeps
// its line break), so the language switch, which finds and replaces the
// texts it put there, still finds them; only the drawing and the size join
// the lines.
#include <QProxyStyle>

class QStyleOptionToolButton;
class QToolButton;

namespace corvane {

class RibbonCompactStyle : public QProxyStyle {
public:
    // The one instance the small buttons share (owned by the application).
    static RibbonCompactStyle* instance();

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget) const override;
    // The size `button` needs shown small, its caption on one line. A style
    // sheet on the button (the lamps paint the alarm button with one) sizes
    // it itself, from the caption on two lines, and never asks this style:
    // a small button is kept at least this wide and at most this high.
    QSize smallSize(const QToolButton* button) const;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

private:
    explicit RibbonCompactStyle(const QString& baseKey);
    QSize oneLineSize(const QStyleOptionToolButton& option, const QWidget* widget) const;
};

// The caption as a small button shows it: its lines joined by blanks.
QString oneLineCaption(const QString& caption);

}  // namespace corvane
