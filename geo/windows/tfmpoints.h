#pragma once
// The choice of a point symbol.
#include <QDialog>

class QListWidget;

namespace corvane {

class TfmPoints : public QDialog {
    Q_OBJECT
public:
    explicit TfmPoints(QWidget* parent = nullptr);

    QListWidget* lbStyle = nullptr;
};

}  // namespace corvane
