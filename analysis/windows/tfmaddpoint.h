#pragma once
// "Точка калибровки": one calibration point of a fuel tank, the raw sensor
// value and its litres. "Применить" closes with OK only when both fields
// hold whole numbers; otherwise the window stays, without a message.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

class TfmAddPoint : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddPoint(QWidget* parent = nullptr);

    // Whether a field's text is a whole number (32-bit).
    static bool isWholeNumber(const QString& text);

    void TeButton1Click();  // "Применить"
    void TeButton2Click();  // "Отмена"

    QLabel* lbUE = nullptr;
    QLineEdit* edUE = nullptr;
    QLabel* lbLitres = nullptr;
    QLineEdit* edLitres = nullptr;
    QPushButton* TeButton1 = nullptr;
    QPushButton* TeButton2 = nullptr;
};

}  // namespace corvane
