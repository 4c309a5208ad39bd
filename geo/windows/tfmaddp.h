#pragma once
// The bookmark editor.
#include <QDialog>

namespace corvane {

class TfmAddP : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddP(QWidget* parent = nullptr);
};

}  // namespace corvane
