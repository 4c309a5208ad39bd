#pragma once
// The settings of the link to the security program.
#include <QDialog>

namespace corvane {

class TfmSetHalvorn : public QDialog {
    Q_OBJECT
public:
    explicit TfmSetHalvorn(QWidget* parent = nullptr);
};

}  // namespace corvane
