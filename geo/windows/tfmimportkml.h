#pragma once
// Import of bookmarks from a KML file.
#include <QDialog>

namespace corvane {

class TfmImportKml : public QDialog {
    Q_OBJECT
public:
    explicit TfmImportKml(QWidget* parent = nullptr);
};

}  // namespace corvane
