#pragma once
// "Настройки" of the laid routes: column "Новый:" for the route being laid
// (colour swatch pic, width spM2, dash sps2, transparency spt2) and column
// "Проложенные:" for the laid routes (spM1, sps1, spt1). A width is the
// index of its item (nine items, "1/4 pt" .. "6 pt"; the first draws the
// thinnest line); a transparency item 0..10 is "Нет", "10%" .. "100%".
// The controls keep their state between showings (the window state writes
// the settings into them at start-up); OK copies them into the settings.
#include "geo/windows/modal_steps.h"

#include <QDialog>

#include <functional>

class QColor;
class QComboBox;
class QLabel;
class QPushButton;

namespace corvane {

struct Settings;

class TfmLROptions : public QDialog {
    Q_OBJECT
public:
    explicit TfmLROptions(QWidget* parent = nullptr);

    QLabel* pic = nullptr;
    QComboBox* spM1 = nullptr;
    QComboBox* spM2 = nullptr;
    QComboBox* sps1 = nullptr;
    QComboBox* sps2 = nullptr;
    QComboBox* spt1 = nullptr;
    QComboBox* spt2 = nullptr;
    QPushButton* TeButton1 = nullptr;  // "ОК"
    QPushButton* TeButton2 = nullptr;  // "Закрыть"

    // The colour dialog; tests answer instead.
    void setColourChooser(ColourChooser chooser) { chooser_ = std::move(chooser); }
    // The settings the dialog writes.
    void attach(Settings* settings);

    // FormShow: the swatch painted with newRouteColor.
    void FormShow();
    // picClick: a new colour for the route being laid, saved at once.
    void picClick();
    // TeButton1Click: the selectors into the settings, saved, closed with OK.
    void TeButton1Click();

protected:
    void showEvent(QShowEvent* e) override;

signals:
    // The dialog wrote the settings; they are to be saved (save_params).
    void settingsChanged();

private:
    Settings* settings_ = nullptr;
    ColourChooser chooser_;
};

}  // namespace corvane
