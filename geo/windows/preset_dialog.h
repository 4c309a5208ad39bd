#pragma once
// The choice of a line or area preset (fmPolyline, fmPolygon): the grid
// lvLines with one row per preset and a drawn sample of its style before
// the code, and the zoom spins that give every new figure its range.
#include <QDialog>
#include <QStyledItemDelegate>

#include <span>

#include "map/vector_styles.h"

class QDialogButtonBox;
class QLabel;
class QSpinBox;
class QTableWidget;

namespace corvane {

// The category names of the presets, by category number.
QString presetCategoryName(int category);

// Draws a preset's sample: a line of the template's pens, or a 15 x 15
// square filled and outlined like an area.
void drawPresetSample(QPainter& painter, const QRect& cell, const preset_style& style, bool area);

// The grid's cells: white or $EFCFB7 for the selected row, black text, and
// the preset's sample in column 0.
class PresetSampleDelegate : public QStyledItemDelegate {
public:
    PresetSampleDelegate(bool area, QObject* parent);
    std::span<const preset_primitiv> presets;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool area_;
};

class PresetDialog : public QDialog {
    Q_OBJECT
public:
    // `area` false for lines, true for areas.
    PresetDialog(bool area, QWidget* parent);

    QTableWidget* lvLines = nullptr;
    QSpinBox* spLevel1obj = nullptr;
    QSpinBox* spLevel2obj = nullptr;
    QDialogButtonBox* buttons = nullptr;

    // Fills the rows from the presets (kept by reference until the next
    // fill) and selects the first.
    void fill(std::span<const preset_primitiv> presets);
    // The chosen row counted with the header row as 0 (1 = the first preset);
    // 0 when none is selected.
    int chosenRow() const;
    // The spins show the range without telling anyone.
    void showLevels(int m1, int m2);

signals:
    // A spin changed: the new range.
    void levelsChanged(int m1, int m2);

private:
    void acceptIfChosen();

    bool area_;
    PresetSampleDelegate* delegate_ = nullptr;
};

}  // namespace corvane
