#pragma once
// The viewer of a web-camera bookmark.
#include <QDialog>

namespace corvane {

class TfmWebCam : public QDialog {
    Q_OBJECT
public:
    explicit TfmWebCam(QWidget* parent = nullptr);
};

}  // namespace corvane
