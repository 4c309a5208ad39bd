#pragma once
// "Группа маршрутов": the name of a group of laid routes; the rules are
// GroupNameDialog's.
#include "geo/windows/group_name_dialog.h"

namespace corvane {

class TfmAddGroupR : public GroupNameDialog {
    Q_OBJECT
public:
    explicit TfmAddGroupR(QWidget* parent = nullptr);

    QPushButton* TeButton1 = nullptr;  // OK
    QPushButton* TeButton2 = nullptr;  // "Отмена"

    void TeButton1Click() { okClick(); }
};

}  // namespace corvane
