#pragma once
// The import modes of map files.
#include <QDialog>

namespace corvane {

class TfmImport : public QDialog {
    Q_OBJECT
public:
    explicit TfmImport(QWidget* parent = nullptr);
};

}  // namespace corvane
