#pragma once
// Place search through public services.
#include <QDialog>

namespace corvane {

class TfmSearch : public QDialog {
    Q_OBJECT
public:
    explicit TfmSearch(QWidget* parent = nullptr);
};

}  // namespace corvane
