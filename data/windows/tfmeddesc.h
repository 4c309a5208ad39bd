#pragma once
// The description editor of a tracked object.
#include <QDialog>

namespace corvane {

class TfmEdDesc : public QDialog {
    Q_OBJECT
public:
    explicit TfmEdDesc(QWidget* parent = nullptr);
};

}  // namespace corvane
