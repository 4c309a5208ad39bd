#pragma once
// The display options of the laid routes.
#include <QDialog>

namespace corvane {

class TfmLROptions : public QDialog {
    Q_OBJECT
public:
    explicit TfmLROptions(QWidget* parent = nullptr);
};

}  // namespace corvane
