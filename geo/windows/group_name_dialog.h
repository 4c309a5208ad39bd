#pragma once
// The dialog that asks for the name of a group (of bookmarks, settlement
// regions or laid routes). OK closes only with a name that is not empty and
// has no "|" in it (the "|" joins the groups of a path); otherwise it says
// why beside the edit. The edit keeps its last text between showings. Each
// kind of group is a subclass with its own window name, texts and control
// names.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

class GroupNameDialog : public QDialog {
    Q_OBJECT
public:
    QLineEdit* edName = nullptr;
    QLabel* lbRefused = nullptr;  // why OK did not close

    QString name() const;

protected:
    struct Names {
        const char* window;   // the dialog's objectName
        QString title;
        QString caption;      // the text above the edit
        const char* label;    // the caption's objectName
        const char* ok;       // the OK button's objectName
        const char* cancel;   // the cancel button's objectName
    };
    GroupNameDialog(const Names& names, QWidget* parent);

    // OK: closes with Accepted when the name is acceptable.
    void okClick();

    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace corvane
