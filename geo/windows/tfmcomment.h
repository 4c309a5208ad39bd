#pragma once
// The note dialog fmComment ("Примечание"): one line "Текст примечания:",
// OK and "Отмена"; Enter in the line is OK. On show the line has the focus
// with its text selected. The text stays between uses (the caller reads it
// after OK): the label of a graphic primitive, the note of a schedule
// point's acknowledgement.
#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace corvane {

class TfmComment : public QDialog {
    Q_OBJECT
public:
    explicit TfmComment(QWidget* parent = nullptr);

    QLabel* lbComment = nullptr;
    QLineEdit* edComment = nullptr;
    QDialogButtonBox* buttons = nullptr;  // OK, Отмена

    // Shows the dialog modally with its kept text; on OK *text is the
    // line's text and the answer is true.
    bool ask(QString* text);

protected:
    // The edit's text is selected and the edit has the focus.
    void showEvent(QShowEvent* event) override;
};

}  // namespace corvane
