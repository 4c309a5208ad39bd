#pragma once
// The row of two buttons at the foot of a dialog: pushed to the right, the
// first (OK, "Применить") the default unless `okDefault` is false, the
// second beside it ("Отмена", "Закрыть"); each named as the dialog's
// control is. The caller connects them.
#include <QString>

#include <tuple>
#include <utility>

class QBoxLayout;
class QPushButton;
class QWidget;

namespace corvane {

std::pair<QPushButton*, QPushButton*> addDialogButtons(QWidget* dialog, QBoxLayout* column, const char* okName,
                                                       const QString& okText, const char* cancelName,
                                                       const QString& cancelText, bool okDefault = true);

}  // namespace corvane
