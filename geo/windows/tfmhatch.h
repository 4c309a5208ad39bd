#pragma once
// The fill style of a figure: the hatch grid with solid, and the textures.
#include <QDialog>

class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QTableWidget;

namespace corvane {

// The fill value of grid cell i (5 columns per row): a hatch below 53,
// solid for the two last cells.
int hatchCellFill(int cell);

class TfmHatch : public QDialog {
    Q_OBJECT
public:
    explicit TfmHatch(QWidget* parent = nullptr);

    QTableWidget* sgStyle = nullptr;  // 5 x 11 cells of 32 pixels
    QListWidget* lbStyle = nullptr;   // the textures
    QLineEdit* edStyle = nullptr;     // the chosen fill value
    QDialogButtonBox* buttons = nullptr;

    // The colours the hatch cells are drawn in.
    void setColours(const QColor& contour, const QColor& paint);
    QColor contour() const { return contour_; }
    QColor paint() const { return paint_; }

signals:
    // A texture was clicked: its name.
    void textureChosen(const QString& name);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cellClicked(int row, int column, bool close);
    void textureClicked(int j, bool close);

    QColor contour_;
    QColor paint_;
};

}  // namespace corvane
