#pragma once
// The directory of object groups.
#include <QDialog>

namespace corvane {

class TfmSprGroups : public QDialog {
    Q_OBJECT
public:
    explicit TfmSprGroups(QWidget* parent = nullptr);
};

}  // namespace corvane
