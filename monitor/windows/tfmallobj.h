#pragma once
// The choice of the objects shown in the all-vehicles view: a check list
// with one line per object, tick all, untick all, invert, OK and cancel.
#include "monitor/all_vehicles.h"

#include <QDialog>

#include <vector>

class QListWidget;
class QPushButton;

namespace corvane {

class TfmAllObj : public QDialog {
    Q_OBJECT
public:
    explicit TfmAllObj(QWidget* parent = nullptr);

    QListWidget* clObjects = nullptr;
    QPushButton* btSelectAll = nullptr;    // "Выделить все объекты"
    QPushButton* btUnselectAll = nullptr;  // "Отменить все объекты"
    QPushButton* btInvert = nullptr;       // "Инвертировать выделение объектов"
    QPushButton* btOK = nullptr;           // "OK", hint "Показать объекты"
    QPushButton* btCancel = nullptr;       // "Отмена"

    // The list shows the lines; `lines` takes the ticks back.
    void setLines(const std::vector<AllVehiclesPickerLine>& lines);
    void takeTicks(std::vector<AllVehiclesPickerLine>& lines) const;

    void tickAll(bool ticked);
    void invert();
};

}  // namespace corvane
