#pragma once
// "Группа": the name of a bookmark group (and of a settlements region); the
// rules are GroupNameDialog's.
#include "geo/windows/group_name_dialog.h"

namespace corvane {

class TfmAddGroupP : public GroupNameDialog {
    Q_OBJECT
public:
    explicit TfmAddGroupP(QWidget* parent = nullptr);

    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;

    void btOkClick() { okClick(); }
};

}  // namespace corvane
