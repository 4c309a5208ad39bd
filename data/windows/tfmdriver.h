#pragma once
// The name of a driver ("Водитель..."): on show the whole text is selected;
// "ОК" or Enter closes with OK only when the text is not empty, "Отмена" or
// Escape with cancel. The caller fills edDriver before renaming and reads
// it after OK.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace corvane {

class TfmDriver : public QDialog {
    Q_OBJECT
public:
    explicit TfmDriver(QWidget* parent = nullptr);

    QLineEdit* edDriver() const { return m_edDriver; }

    void btOkClick();
    void btCancelClick() { reject(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_edDriver;
    QPushButton* m_btOk;
    QPushButton* m_btCancel;
};

}  // namespace corvane
