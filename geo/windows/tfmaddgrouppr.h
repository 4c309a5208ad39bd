#pragma once
// The name of a group of graphic primitives (NameDialog).
#include "geo/windows/name_dialog.h"

namespace corvane {

class TfmAddGroupPr : public NameDialog {
    Q_OBJECT
public:
    explicit TfmAddGroupPr(QWidget* parent = nullptr);
};

}  // namespace corvane
