#pragma once
// The name of a user profile of graphic primitives (NameDialog).
#include "geo/windows/name_dialog.h"

namespace corvane {

class TfmNameProfile : public NameDialog {
    Q_OBJECT
public:
    explicit TfmNameProfile(QWidget* parent = nullptr);
};

}  // namespace corvane
