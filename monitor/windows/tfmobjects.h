#pragma once
// The choice among the vehicles under a click.
#include <QDialog>

class QListWidget;

namespace corvane {

class TfmObjects : public QDialog {
    Q_OBJECT
public:
    explicit TfmObjects(QWidget* parent = nullptr);

    QListWidget* lbObjects = nullptr;
};

}  // namespace corvane
