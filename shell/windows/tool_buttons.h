#pragma once
// The small tool buttons the panels and report pages build their strips of.
#include <QStyle>

class QString;
class QToolButton;
class QWidget;

namespace corvane {

// A flat button with one of the style's standard icons and a hint; its
// objectName is the control's name.
QToolButton* iconToolButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon);
// A button that shows its caption only.
QToolButton* textToolButton(QWidget* parent, const char* name, const QString& caption);

}  // namespace corvane
