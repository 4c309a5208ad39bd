#pragma once
// The directory of schedule groups.
#include <QDialog>

namespace corvane {

class TfmScheduleGroup : public QDialog {
    Q_OBJECT
public:
    explicit TfmScheduleGroup(QWidget* parent = nullptr);
};

}  // namespace corvane
