#pragma once
// The name of an object group ("Группа объектов"): closes with OK only
// when the name is not empty. The name stays in the edit for the next use.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace corvane {

class TfmAddGrpObj : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddGrpObj(QWidget* parent = nullptr);

    QLineEdit* edName() const { return m_edName; }

    // "Применить": OK only with a name. "Закрыть": cancel.
    void btApplyClick();
    void btCloseClick() { reject(); }

private:
    QLineEdit* m_edName;
    QPushButton* m_btApply;
    QPushButton* m_btClose;
};

}  // namespace corvane
