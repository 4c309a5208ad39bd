#pragma once
// Export and import of the loaded track.
#include <QDialog>

namespace corvane {

class TfmExpImp : public QDialog {
    Q_OBJECT
public:
    explicit TfmExpImp(QWidget* parent = nullptr);
};

}  // namespace corvane
