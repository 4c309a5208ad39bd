#pragma once
// The page "Закачка" of the rasters panel: the download area's corners, the
// levels and the layers of one provider to fetch into the tile cache, and
// the run's buttons, progress bar and level label. Widgets only; the wiring
// joins them to the map.
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace corvane {

class AreaKindPages;

class TileLoadPage : public QWidget {
    Q_OBJECT
public:
    explicit TileLoadPage(QWidget* parent = nullptr);

    QCheckBox* chSelect2 = nullptr;
    QLineEdit* edZLat1 = nullptr;
    QLineEdit* edZLon1 = nullptr;
    QLineEdit* edZLat2 = nullptr;
    QLineEdit* edZLon2 = nullptr;
    QPushButton* AdvGlowButton13 = nullptr;  // "Принять точку 1"
    QPushButton* AdvGlowButton19 = nullptr;  // "Принять точку 2"
    QPushButton* AdvGlowButton20 = nullptr;  // "Удалить намеченные точки"
    QSpinBox* spLevel = nullptr;
    QSpinBox* spLev2 = nullptr;
    AreaKindPages* paMaps = nullptr;
    QCheckBox* chOverwrite = nullptr;
    QPushButton* btStartLoad = nullptr;
    QPushButton* btStopLoad = nullptr;
    QProgressBar* pbLoad = nullptr;
    QWidget* paLev = nullptr;
    QLabel* lbLev = nullptr;

    // spLevelChange / spLev2Change: the first level never exceeds the last;
    // the other spin edit takes the changed one's value.
    void keepLevelsOrdered(bool firstChanged);
    // A run's level begins: its text, the bar emptied for `maximum` steps.
    void showLevelStarted(const QString& levelText, int maximum);
    // Start off and stop on while a run goes; the other way round after.
    void showRunning(bool running);
    // The run has ended: the level line and the bar go.
    void showRunEnded();
};

// The page as the tab "Закачка" at the end of the rasters panel's pages.
TileLoadPage* addTileLoadTab(QTabWidget& pages);

}  // namespace corvane
