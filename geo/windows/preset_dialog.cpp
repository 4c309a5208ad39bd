/*
 * Shows a table of drawing presets, with a painted sample in the first column, and two spin boxes
 * for a range of scales. fill() gives the presets to the delegate and creates one table row per
 * preset in the same order, so the delegate finds a row's style by its index. The area flag
 * chooses between line and polygon samples and must be the same in dialog and delegate, which the
 * constructor sees to.
 */
#include "geo/windows/preset_dialog.h"

#include "geo/primitive_art.h"
#include "geo/primitive_drawing.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

QString presetCategoryName(int category)
{
    static const char* const names[] = {"Boundaries", "Elevation", "Man made", "Roads",    "Water",
                                        "Building",   "Cities",    "Land",     "Others",   "Sports"};
    // Numbers 0 to 9 have a name, for example 3 gives Roads; any other number gives a null string
    // and so an empty cell.
    if (category < 0 || category >= int(std::size(names)))
        return QString();
    return QString::fromLatin1(names[category]);
}

void drawPresetSample(QPainter& painter, const QRect& cell, const preset_style& s, bool area)
{
    // The styles store transparency while QColor wants opacity: a stored 0 becomes 255, opaque,
    // and a stored 255 becomes 0, invisible.
    const QColor contour(s.ccolr, s.ccolg, s.ccolb, 255 - s.ccola);
    const QColor paint(s.pcolr, s.pcolg, s.pcolb, 255 - s.pcola);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (!area) {
        // A wide line in two different colours is drawn twice, the paint colour over the contour.
        // At width 5 the inner line is 3 wide, which leaves 1 of the contour on either side. The
        // preset's dash then goes to the inner line only.
        const bool casing = s.contour_width > 1 && contour != paint;
        const int y = cell.top() + 7;
        painter.setPen(primitivePen(contour, s.contour_width, casing ? 0 : s.contour_dash));
        painter.drawLine(cell.left(), y, cell.left() + 47, y);
        if (casing) {
            painter.setPen(primitivePen(paint, s.contour_width - 2, s.contour_dash));
            painter.drawLine(cell.left(), y, cell.left() + 47, y);
        }
    } else {
        const QRect square(cell.left(), cell.top(), 15, 15);
        // Texture fills are a closed range of hatch numbers; subtracting the first makes the index
        // start at 0. The copy crops the texture to the size of the square.
        if (s.paint_hatch >= kFirstTextureFill && s.paint_hatch <= kLastTextureFill)
            painter.drawImage(square.topLeft(), fillTexture(s.paint_hatch - kFirstTextureFill).copy(0, 0, 15, 15));
        else
            painter.fillRect(square, fillBrush(s.paint_hatch, contour, paint));
        // The outline is capped at 2 to suit the small square, and the dash is used only at that
        // width: 5 gives 2 with the dash, 1 gives 1 without it, 0 draws no outline.
        const int w = std::min<int>(s.contour_width, 2);
        if (w > 0) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(primitivePen(contour, w, w == 2 ? s.contour_dash : 0));
            painter.drawRect(square);
        }
    }
    painter.restore();
}

PresetSampleDelegate::PresetSampleDelegate(bool area, QObject* parent)
    : QStyledItemDelegate(parent), area_(area)
{
}

// Paints the whole cell itself without calling the base class, so the selection colour and the
// text have to be drawn here too.
void PresetSampleDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    // The background reaches 2 pixels beyond the cell on each side, so it also covers the grid
    // lines around it.
    painter->fillRect(option.rect.adjusted(-2, -2, 2, 2), selected ? QColor(0xB7, 0xCF, 0xEF) : QColor(Qt::white));
    painter->setPen(Qt::black);
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignTop, index.data().toString());
    painter->restore();
    // The bounds check keeps a row without a matching preset from reading past the span.
    if (index.column() == 0 && index.row() >= 0 && index.row() < int(presets.size()))
        drawPresetSample(*painter, option.rect, presets[size_t(index.row())].style, area_);
}

PresetDialog::PresetDialog(bool area, QWidget* parent) : QDialog(parent), area_(area)
{
    auto* layout = new QVBoxLayout(this);
    lvLines = new QTableWidget(0, 4, this);
    lvLines->setObjectName(QStringLiteral("lvLines"));
    lvLines->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvLines->setSelectionMode(QAbstractItemView::SingleSelection);
    lvLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvLines->verticalHeader()->hide();
    lvLines->setHorizontalHeaderLabels(
        {QStringLiteral("Код"), QStringLiteral("Категория"), QStringLiteral("Description"), QStringLiteral("Наименование")});
    // setItemDelegate() does not take ownership, so the table is made the delegate's parent.
    delegate_ = new PresetSampleDelegate(area, lvLines);
    lvLines->setItemDelegate(delegate_);
    layout->addWidget(lvLines);

    auto* levels = new QHBoxLayout;
    auto* lbLevels = new QLabel(QStringLiteral("Масштабы, на которых будет"), this);
    lbLevels->setObjectName(QStringLiteral("lbLevels"));
    levels->addWidget(lbLevels);
    spLevel1obj = new QSpinBox(this);
    spLevel1obj->setObjectName(QStringLiteral("spLevel1obj"));
    spLevel1obj->setToolTip(QStringLiteral("Начальный масштаб примитива"));
    spLevel1obj->setRange(1, 24);
    levels->addWidget(spLevel1obj);
    levels->addWidget(new QLabel(QStringLiteral("-"), this));
    spLevel2obj = new QSpinBox(this);
    spLevel2obj->setObjectName(QStringLiteral("spLevel2obj"));
    spLevel2obj->setToolTip(QStringLiteral("Конечный масштаб примитива"));
    spLevel2obj->setRange(1, 24);
    levels->addWidget(spLevel2obj);
    auto* lbLevelsEnd =
        new QLabel(area ? QStringLiteral("отображаться полигон:") : QStringLiteral("отображаться полилиния:"), this);
    lbLevelsEnd->setObjectName(QStringLiteral("lbLevelsEnd"));
    levels->addWidget(lbLevelsEnd);
    levels->addStretch();
    layout->addLayout(levels);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &PresetDialog::acceptIfChosen);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click takes the same path as OK, so both need a chosen row.
    connect(lvLines, &QTableWidget::cellDoubleClicked, this, &PresetDialog::acceptIfChosen);
    // A change in either box reports both values, so a listener does not need to remember the
    // other one.
    const auto changed = [this] { emit levelsChanged(spLevel1obj->value(), spLevel2obj->value()); };
    connect(spLevel1obj, &QSpinBox::valueChanged, this, changed);
    connect(spLevel2obj, &QSpinBox::valueChanged, this, changed);
    resize(620, 480);
}

void PresetDialog::fill(std::span<const preset_primitiv> presets)
{
    // A span does not own its elements: the caller's array must stay alive and in place for as
    // long as the table can be painted.
    delegate_->presets = presets;
    // Dropping the rows first removes the old items and their selection before the new ones are
    // made.
    lvLines->setRowCount(0);
    lvLines->resizeColumnsToContents();
    lvLines->setRowCount(int(presets.size()));
    // The spaces shift the code to the right of the sample painted in the same cell; a line sample
    // is 48 pixels long and a polygon one 15, so lines get more.
    const QString lead(area_ ? 14 : 18, QLatin1Char(' '));
    for (int r = 0; r < int(presets.size()); ++r) {
        const preset_primitiv& p = presets[size_t(r)];
        lvLines->setItem(r, 0, new QTableWidgetItem(lead + QString::number(p.code)));
        lvLines->setItem(r, 1, new QTableWidgetItem(presetCategoryName(p.category)));
        lvLines->setItem(r, 2, new QTableWidgetItem(p.nameEn));
        lvLines->setItem(r, 3, new QTableWidgetItem(p.nameRu));
        lvLines->setRowHeight(r, 18);
    }
    lvLines->resizeColumnsToContents();
    // The first column is kept at least 56 pixels wide, enough for the 48 pixels of a line sample.
    lvLines->setColumnWidth(0, std::max(lvLines->columnWidth(0), 56));
    // With the first row selected, OK works at once; an empty list has no selection and OK then
    // does nothing.
    if (!presets.empty())
        lvLines->selectRow(0);
}

// Rows count from 1 here, so the first row gives 1 and 0 means that nothing is selected. Subtract
// 1 before indexing the presets.
int PresetDialog::chosenRow() const
{
    const QList<QTableWidgetItem*> items = lvLines->selectedItems();
    if (items.isEmpty())
        return 0;
    return items.front()->row() + 1;
}

// Sets both boxes without emitting levelsChanged, so showing stored values does not look like an
// edit by the user. The boxes clamp to their range: 30 is shown as 24.
void PresetDialog::showLevels(int m1, int m2)
{
    const QSignalBlocker b1(spLevel1obj);
    const QSignalBlocker b2(spLevel2obj);
    spLevel1obj->setValue(m1);
    spLevel2obj->setValue(m2);
}

void PresetDialog::acceptIfChosen()
{
    if (chosenRow() > 0)
        accept();
}

}  // namespace corvane
