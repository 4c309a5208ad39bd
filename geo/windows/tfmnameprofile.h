#pragma once
// The name of a user profile of graphic primitives.
#include <QDialog>

namespace corvane {

class TfmNameProfile : public QDialog {
    Q_OBJECT
public:
    explicit TfmNameProfile(QWidget* parent = nullptr);
};

}  // namespace corvane
