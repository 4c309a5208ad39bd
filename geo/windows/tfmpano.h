#pragma once
// The viewer of the photo-layer points picked on the map.
#include <QDialog>

class QListWidget;

namespace corvane {

class TfmPano : public QDialog {
    Q_OBJECT
public:
    explicit TfmPano(QWidget* parent = nullptr);

    QListWidget* lb = nullptr;
};

}  // namespace corvane
