#pragma once
// "Группа маршрутов": the name of a group of laid routes. OK closes only
// with a name that is not empty and has no "|" in it; the edit keeps its
// last text between showings.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

class TfmAddGroupR : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddGroupR(QWidget* parent = nullptr);

    QLineEdit* edName = nullptr;
    QPushButton* TeButton1 = nullptr;  // OK
    QPushButton* TeButton2 = nullptr;  // "Отмена"
    QLabel* lbRefused = nullptr;

    QString name() const;
    void TeButton1Click();
};

}  // namespace corvane
