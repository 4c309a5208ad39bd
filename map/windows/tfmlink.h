#pragma once
// The links of the current map view.
#include <QDialog>

namespace corvane {

class TfmLink : public QDialog {
    Q_OBJECT
public:
    explicit TfmLink(QWidget* parent = nullptr);
};

}  // namespace corvane
