#pragma once
// The settings of track selection, drawing and control points ("Настройки
// SAT"): four pages whose controls show the settings (the window state
// writes them at start-up) and "Применить" on each page copies them back,
// stores every setting and redraws the map. A colour swatch is stored as
// soon as it is chosen.
#include "monitor/track_settings.h"
#include "shell/seams.h"

#include <QDialog>
#include <QLabel>

#include <functional>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QFrame;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace corvane {

class App;
struct Settings;
struct Seams;

// A colour swatch: its `colour` property is the window colour (blue, green,
// red; red in the low byte); a click asks for a new one.
class ColourSwatch : public QLabel {
    Q_OBJECT
public:
    explicit ColourSwatch(const char* name, QWidget* parent);
    qint64 colour() const;
    // draw_pic: the property and the picture.
    void setColour(qint64 colour);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class TfmSetGPS : public QDialog, private TrackSettingsControls, private SettlementPointsAsker {
    Q_OBJECT
public:
    explicit TfmSetGPS(App& app, QWidget* parent = nullptr);

    // The colour dialog `cDialog`: the chosen colour, none when cancelled.
    std::function<std::optional<QColor>(const QColor& initial)> chooseColour;

    // TeButton4Click ("Применить" on every page).
    void TeButton4Click();
    void cbTimeChange();
    void rbPoints2Click();
    // The control-point sources' boxes: the priority needs both sources,
    // the bookmark choice chContr1, the polygon box chContr2 (unticked
    // without it).
    void chContr2Click();
    // "Пересчитать контрольные точки": after a Yes, the recent positions are
    // named again in the background and the dialog closes.
    void btCalcContrClick();
    // "Пересчитать все НЕконтрольные точки": after a Yes, the settlements
    // computation with the waiting panel; "Прервать расчет..." stops it.
    void btCalcContr2Click();
    void TeButton2Click();

    QTabWidget* pages = nullptr;
    QComboBox* cbTime = nullptr;
    QSpinBox* spTime = nullptr;
    QCheckBox* chContr1 = nullptr;
    QCheckBox* chContr2 = nullptr;
    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QRadioButton* rbb1 = nullptr;
    QRadioButton* rbb2 = nullptr;
    QRadioButton* rbPoints1 = nullptr;
    QRadioButton* rbPoints2 = nullptr;
    QSpinBox* spPoints = nullptr;
    QCheckBox* chPolygons = nullptr;
    QCheckBox* chYandex = nullptr;
    QCheckBox* chWiki = nullptr;
    QCheckBox* chControl_polygon = nullptr;
    QPushButton* btCalcContr = nullptr;
    QPushButton* btCalcContr2 = nullptr;
    QFrame* panel = nullptr;  // the waiting panel
    QPushButton* TeButton2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The settlement computation asked by btCalcContr2 has ended.
    void settlementPointsEnded() override;
    QWidget* mainPage();
    QWidget* graphicsPage();
    QWidget* infoPage();
    QWidget* controlPage();
    QToolButton* applyButton(const char* name, QWidget* parent);
    // A page's left and right columns, side by side.
    static std::pair<QVBoxLayout*, QVBoxLayout*> twoColumns(QWidget* page);
    // The six swatch handlers (Image2Click, ...): one pattern.
    void swatchClick(ColourSwatch* swatch, qint32 Settings::*setting);
    QVariant readControl(const QString& name, int kind) const;
    // TrackSettingsControls: this window's controls.
    QVariant value(const QString& control, ControlKind kind) const override { return readControl(control, int(kind)); }

    App& app_;
    Settings& settings_;
    const Seams& seams_;
};

}  // namespace corvane
