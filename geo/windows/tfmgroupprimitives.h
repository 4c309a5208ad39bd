#pragma once
// The groups of graphic primitives (user vector maps).
#include <QDialog>

namespace corvane {

class TfmGroupPrimitives : public QDialog {
    Q_OBJECT
public:
    explicit TfmGroupPrimitives(QWidget* parent = nullptr);
};

}  // namespace corvane
