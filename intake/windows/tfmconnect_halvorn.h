#pragma once
// The coordinate request to the security program.
#include <QDialog>

namespace corvane {

class TfmConnect_halvorn : public QDialog {
    Q_OBJECT
public:
    explicit TfmConnect_halvorn(QWidget* parent = nullptr);
};

}  // namespace corvane
