#pragma once
// A laid route: its name and colour.
#include <QDialog>

namespace corvane {

class TfmAddR : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddR(QWidget* parent = nullptr);
};

}  // namespace corvane
