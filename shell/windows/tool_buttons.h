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
// A ribbon button a subsystem adds to one of the main window's groups: its
// caption under the icon, flat, with a hint, at the end of the group's row.
QToolButton* ribbonToolButton(QWidget* group, const char* name, const QString& caption, const QString& hint,
                              QStyle::StandardPixmap icon);

}  // namespace corvane
