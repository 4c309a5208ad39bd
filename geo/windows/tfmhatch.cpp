/*
 * Lets the user pick a fill value, either from a grid of painted cells or from a list of textures.
 * Both paths write a number into edStyle, which holds the choice: a single click only fills it, a
 * double click also accepts the dialog. Each showing empties edStyle and OK does nothing while it
 * is empty, so an earlier choice cannot be confirmed by accident.
 */
#include "geo/windows/tfmhatch.h"

#include "geo/primitive_art.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {
namespace {

// Paints each cell entirely by itself, so the table needs no items. It asks the owner for the
// colours at paint time, which is why setColours only has to trigger a repaint.
class HatchCellDelegate : public QStyledItemDelegate {
public:
    HatchCellDelegate(TfmHatch* owner) : QStyledItemDelegate(owner), owner_(owner) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Row 2, column 3 is cell 13. The factor 5 must match the table's column count and the
        // same sum in cellClicked, or the cell drawn and the value chosen would differ.
        const int i = index.row() * 5 + index.column();
        painter->save();
        painter->fillRect(option.rect, i < kHatchCount ? hatchBrush(i, owner_->contour(), owner_->paint())
                                                       : QBrush(owner_->paint()));
        if (option.state & QStyle::State_Selected) {
            painter->setPen(QPen(Qt::red, 2));
            // Drawn one pixel inside the cell, so the 2 pixel pen does not spill into its
            // neighbours.
            painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        }
        painter->restore();
    }

private:
    TfmHatch* owner_;
};

}  // namespace

int hatchCellFill(int cell)
{
    // Cells past kSolidFill fold onto it, so the grid's tail gives solid instead of a number with
    // no hatch behind it; lower cells keep their own number.
    return std::min(cell, kSolidFill);
}

TfmHatch::TfmHatch(QWidget* parent) : QDialog(parent), contour_(Qt::black), paint_(Qt::white)
{
    setObjectName(QStringLiteral("fmHatch"));
    setWindowTitle(QStringLiteral("Стиль заливки фигуры"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    sgStyle = new QTableWidget(11, 5, this);
    sgStyle->setObjectName(QStringLiteral("sgStyle"));
    sgStyle->horizontalHeader()->hide();
    sgStyle->verticalHeader()->hide();
    sgStyle->horizontalHeader()->setDefaultSectionSize(32);
    sgStyle->verticalHeader()->setDefaultSectionSize(32);
    sgStyle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgStyle->setSelectionMode(QAbstractItemView::SingleSelection);
    sgStyle->setItemDelegate(new HatchCellDelegate(this));
    // The cells take 160 by 352 pixels; the 4 extra leave room for the border around them.
    sgStyle->setFixedSize(5 * 32 + 4, 11 * 32 + 4);
    row->addWidget(sgStyle);
    lbStyle = new QListWidget(this);
    lbStyle->setObjectName(QStringLiteral("lbStyle"));
    lbStyle->setIconSize(QSize(16, 16));
    // Rows are added in texture order, and textureClicked takes the row number as the texture
    // index, so sorting or filtering this list would select wrong textures.
    for (int j = 0; j < kTextureCount; ++j)
        new QListWidgetItem(QIcon(QPixmap::fromImage(fillTexture(j))), textureNames().at(j), lbStyle);
    row->addWidget(lbStyle);
    layout->addLayout(row);
    edStyle = new QLineEdit(this);
    edStyle->setObjectName(QStringLiteral("edStyle"));
    edStyle->setReadOnly(true);
    layout->addWidget(edStyle);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!edStyle->text().isEmpty())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(sgStyle, &QTableWidget::cellClicked, this, [this](int r, int c) { cellClicked(r, c, false); });
    connect(sgStyle, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) { cellClicked(r, c, true); });
    connect(lbStyle, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { textureClicked(lbStyle->row(item), false); });
    connect(lbStyle, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { textureClicked(lbStyle->row(item), true); });
}

void TfmHatch::setColours(const QColor& contour, const QColor& paint)
{
    contour_ = contour;
    paint_ = paint;
    // The cells are painted on the viewport, so that is the widget to repaint.
    sgStyle->viewport()->update();
}

void TfmHatch::showEvent(QShowEvent* event)
{
    edStyle->clear();
    QDialog::showEvent(event);
}

void TfmHatch::cellClicked(int row, int column, bool close)
{
    edStyle->setText(QString::number(hatchCellFill(row * 5 + column)));
    if (close)
        accept();
}

void TfmHatch::textureClicked(int j, bool close)
{
    // QListWidget::row gives -1 for an item it does not hold.
    if (j < 0 || j >= kTextureCount)
        return;
    edStyle->setText(QString::number(kFirstTextureFill + j));
    // A double click begins with an ordinary click, so a listener hears the same name more than
    // once.
    emit textureChosen(textureNames().at(j));
    if (close)
        accept();
}

}  // namespace corvane
