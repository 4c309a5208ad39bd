#pragma once
// The viewer of a backup file as text.
#include <QDialog>

namespace corvane {

class TfmViewText : public QDialog {
    Q_OBJECT
public:
    explicit TfmViewText(QWidget* parent = nullptr);
};

}  // namespace corvane
