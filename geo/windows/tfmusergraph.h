#pragma once
// The user profile of graphic primitives.
#include <QDialog>

namespace corvane {

class TfmUserGraph : public QDialog {
    Q_OBJECT
public:
    explicit TfmUserGraph(QWidget* parent = nullptr);
};

}  // namespace corvane
