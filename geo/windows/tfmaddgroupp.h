#pragma once
// "Группа": the name of a bookmark group (and of a settlements region).
// OK closes only with a name that is not empty and has no "|" in it (the
// "|" joins the groups of a path); the edit keeps the last text.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

class TfmAddGroupP : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddGroupP(QWidget* parent = nullptr);

    QLineEdit* edName = nullptr;
    QPushButton* btOk = nullptr;
    QPushButton* btCancel = nullptr;
    QLabel* lbRefused = nullptr;  // why OK did not close

    QString name() const;
    // OK: closes with Accepted when the name is acceptable.
    void btOkClick();
};

}  // namespace corvane
