#pragma once
// The controls of the rasters panel ("Растры"): the page "Склейка" (the
// glue area's corners, the gluing and its stop button) and the page
// "Привязка" (the folder of calibration files, the list of rasters, the
// cutting options, pause and break). The panel holds widgets only; the
// wiring joins them to the map.
#include <QWidget>
#include <QRgb>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace corvane {

class RastersPanel : public QWidget {
    Q_OBJECT
public:
    // Builds the pages into `host` (the dock panel paGlue).
    explicit RastersPanel(QWidget* host);

    QTabWidget* pages = nullptr;
    // The pin (a pinned panel has no close button and keeps its width).
    QToolButton* paGlueCaptionBtn = nullptr;

    // -- "Склейка" --
    QCheckBox* chSelect = nullptr;
    QLineEdit* edPlat1 = nullptr;
    QLineEdit* edPlon1 = nullptr;
    QLineEdit* edPlat2 = nullptr;
    QLineEdit* edPlon2 = nullptr;
    QPushButton* TeButton3 = nullptr;   // "Принять точку 1"
    QPushButton* TeButton4 = nullptr;   // "Принять точку 2"
    QPushButton* btDelPoints = nullptr;
    QCheckBox* chOzi = nullptr;
    QCheckBox* chFrag = nullptr;
    QPushButton* TeButton22 = nullptr;  // "Склеить и сохранить растр"
    QPushButton* btStop = nullptr;
    QProgressBar* pbGlue = nullptr;

    // -- "Привязка" --
    QLineEdit* edMapFolder = nullptr;
    QPushButton* btBrowseMaps = nullptr;
    QTreeWidget* lvRastrs = nullptr;
    QPlainTextEdit* memoRastrs = nullptr;
    QPushButton* btSelectAllRastrs = nullptr;
    QPushButton* btUnSelectAllRastrs = nullptr;
    QPushButton* btInverseAllRastrs = nullptr;
    QPushButton* btLookRastr = nullptr;
    QCheckBox* chRastrs = nullptr;
    QLineEdit* edMap = nullptr;
    QSpinBox* spLevel1 = nullptr;
    QSpinBox* spLevel2 = nullptr;
    QRadioButton* rb1Rastrs = nullptr;
    QRadioButton* rb2Rastrs = nullptr;
    QRadioButton* rbAutoAlpha = nullptr;
    QRadioButton* rbUserAlpha = nullptr;
    QLabel* imColorAlpha = nullptr;
    QCheckBox* chGlue = nullptr;
    QPushButton* btCalcAll = nullptr;
    QPushButton* btPauseRastrs = nullptr;
    QPushButton* btBreakRastrs = nullptr;
    QProgressBar* pbCnt = nullptr;

    // The key colour sample (refresh_user_color_alpha).
    void refresh_user_color_alpha(QRgb key);
    // The list refilled, quietly: a line a raster, none ticked.
    void setRasterLines(const QStringList& fileNames);
    // Every line ticked, none, or each the other way round, quietly.
    enum class Tick { All, None, Invert };
    void tickLines(Tick how);
    // The message list's last line replaced (a running count).
    void setLastMessage(const QString& line);
    // The checked lines, and the selected line (-1 when none).
    std::vector<int> checkedLines() const;
    int selectedLine() const;
    // spLevel1 <= spLevel2, keeping the one the user changed.
    void keepLevelsOrdered(bool firstChanged);
    // rbAutoAlpha and rbUserAlpha only "С прозрачностью".
    void syncAlphaChoices();
    // Shows the message list in place of the list (or the list again).
    void showMessages(bool on);
    // Shows the message list under the list (lines about files left out).
    void showProblems(bool on);
    // Shows the controls of a running cut (pause, break) or hides them.
    void showCutRunning(bool on);
    // The pause button's caption for a cut paused or going on.
    void showCutPaused(bool paused);
    // Tiles of the current piece: done of max (max 0 hides the bar).
    void showTileProgress(int done, int max);
    // A gluing of `parts` parts starts (its button off, the bar and "Стоп"
    // shown), has saved part `k`, has ended.
    void showGlueStarted(int parts);
    void showGluePart(int k);
    void showGlueEnded();

signals:
    void imColorAlphaClicked();
    // The panel was shown (its tab opened or brought to front).
    void shown();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The two pages, built in this order by the constructor.
    void buildGluePage();
    void buildBindPage();
};

}  // namespace corvane
