#pragma once
// The limits of a data download.
#include <QDialog>

namespace corvane {

class TfmSelect : public QDialog {
    Q_OBJECT
public:
    explicit TfmSelect(QWidget* parent = nullptr);
};

}  // namespace corvane
