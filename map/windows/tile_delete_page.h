#pragma once
// The page "Удаление" of the rasters panel: the deletion rectangle's
// corners, the level and the layers of one provider to delete from the tile
// cache. Widgets only; the wiring joins them to the map.
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace corvane {

class AreaKindPages;

class TileDeletePage : public QWidget {
    Q_OBJECT
public:
    explicit TileDeletePage(QWidget* parent = nullptr);

    QCheckBox* chSelect3 = nullptr;
    QLineEdit* edZZLat1 = nullptr;
    QLineEdit* edZZLon1 = nullptr;
    QLineEdit* edZZLat2 = nullptr;
    QLineEdit* edZZLon2 = nullptr;
    QPushButton* AdvGlowButton37 = nullptr;  // "Принять точку 1"
    QPushButton* AdvGlowButton38 = nullptr;  // "Принять точку 2"
    QPushButton* AdvGlowButton39 = nullptr;  // "Удалить намеченные точки"
    QSpinBox* spLevel3 = nullptr;
    AreaKindPages* paMaps2 = nullptr;
    QPushButton* AdvGlowButton41 = nullptr;  // "Удалить выбранные типы выделенных растров"
    QProgressBar* pbDel = nullptr;

    // A deletion of `total` files starts (its button off, the bar shown),
    // has visited `done`, has ended.
    void showDeletionStarted(int total);
    void showDeletionProgress(int done);
    void showDeletionEnded();
};

// The page as the tab "Удаление" at the end of the rasters panel's pages.
TileDeletePage* addTileDeleteTab(QTabWidget& pages);

}  // namespace corvane
