#pragma once
// "Маршрут": a laid route's name and colour (also a group's new name).
// The swatch pic and the hidden edColor hold the dialog's colour; "Цвет"
// (or a click on the swatch) picks another, which also becomes the colour
// picked last (colourPicked). OK closes only with a name; an apostrophe in
// the name becomes a double quote, and a "|" is refused.
#include "geo/windows/modal_steps.h"

#include <QDialog>

class QColor;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

class TfmAddR : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddR(QWidget* parent = nullptr);

    QLineEdit* edName = nullptr;
    QLabel* pic = nullptr;
    QPushButton* TeButton3 = nullptr;  // "Цвет"
    QLineEdit* edColor = nullptr;      // hidden: the colour as a decimal integer
    QPushButton* TeButton1 = nullptr;  // OK
    QPushButton* TeButton2 = nullptr;  // "Отмена"
    QLabel* lbRefused = nullptr;

    // The colour dialog (CDialog); tests answer instead.
    void setColourChooser(ColourChooser chooser) { chooser_ = std::move(chooser); }

    // FormShow: the swatch and edColor show `colour` (0x00BBGGRR); the
    // name edit gets `name` when given (it keeps its last text otherwise).
    void prepare(qint32 colour, const QString* name = nullptr);
    qint32 colour() const;
    QString name() const;

    void TeButton3Click();
    void TeButton1Click();

signals:
    void colourPicked(qint32 colour);

private:
    void paint(qint32 colour);
    ColourChooser chooser_;
};

}  // namespace corvane
