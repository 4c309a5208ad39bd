#pragma once
// The shared preview of the prepared reports.
#include <QDialog>

namespace corvane {

class TfmPreview : public QDialog {
    Q_OBJECT
public:
    explicit TfmPreview(QWidget* parent = nullptr);
};

}  // namespace corvane
