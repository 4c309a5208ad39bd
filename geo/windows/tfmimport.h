#pragma once
// The import modes of map files.
#include <QDialog>

class QDialogButtonBox;
class QRadioButton;

namespace corvane {

class TfmImport : public QDialog {
    Q_OBJECT
public:
    explicit TfmImport(QWidget* parent = nullptr);

    QRadioButton* rbGr1 = nullptr;  // Tag 1: replace the group
    QRadioButton* rbGr2 = nullptr;  // Tag 2: add to the group
    QRadioButton* rbGr3 = nullptr;  // Tag 3: a new name
    QRadioButton* rbPr1 = nullptr;  // Tag 1: replace the primitives
    QRadioButton* rbPr2 = nullptr;  // Tag 2: a new name
    QDialogButtonBox* buttons = nullptr;

    int groupMode() const { return groupMode_; }
    int primitiveMode() const { return primitiveMode_; }
    // Back to modes 2 and 2 with rbGr2 and rbPr2 ticked.
    void reset();

private:
    void groupClicked(int tag);

    int groupMode_ = 2;
    int primitiveMode_ = 2;
};

}  // namespace corvane
