/*
 * Shows a check list whose rows correspond to the caller's lines by position alone. setLines
 * builds the rows and takeTicks copies the ticks back into a vector that must have the same order.
 * The bulk buttons change the rows only, so the caller's lines stay as they were until takeTicks
 * is called, and cancelling needs no undo.
 */
#include "monitor/windows/tfmallobj.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TfmAllObj::TfmAllObj(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAllObj"));
    setWindowTitle(QStringLiteral("Выбор объектов для одновременного наблюдения"));
    auto* layout = new QVBoxLayout(this);
    clObjects = new QListWidget(this);
    clObjects->setObjectName(QStringLiteral("clObjects"));
    layout->addWidget(clObjects);
    auto* tools = new QHBoxLayout();
    btSelectAll = new QPushButton(QStringLiteral("Выделить все объекты"), this);
    btSelectAll->setObjectName(QStringLiteral("btSelectAll"));
    btUnselectAll = new QPushButton(QStringLiteral("Отменить все объекты"), this);
    btUnselectAll->setObjectName(QStringLiteral("btUnselectAll"));
    btInvert = new QPushButton(QStringLiteral("Инвертировать выделение объектов"), this);
    btInvert->setObjectName(QStringLiteral("btInvert"));
    for (QPushButton* b : {btSelectAll, btUnselectAll, btInvert})
        tools->addWidget(b);
    layout->addLayout(tools);
    auto* answer = new QHBoxLayout();
    answer->addStretch(1);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setToolTip(QStringLiteral("Показать объекты"));
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    answer->addWidget(btOK);
    answer->addWidget(btCancel);
    layout->addLayout(answer);
    // The lambdas fix the argument: clicked carries its own bool, the button's checked state,
    // which would otherwise arrive as `ticked`.
    connect(btSelectAll, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(btUnselectAll, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(btInvert, &QPushButton::clicked, this, [this] { invert(); });
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 480);
}

void TfmAllObj::setLines(const std::vector<AllVehiclesPickerLine>& lines)
{
    clObjects->clear();
    for (const AllVehiclesPickerLine& line : lines) {
        // Constructing the item with the list as parent appends it and hands it over to the list,
        // which deletes it on clear().
        auto* item = new QListWidgetItem(line.text, clObjects);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Set for unticked lines as well, because a row without a check state shows no box at all.
        item->setCheckState(line.ticked ? Qt::Checked : Qt::Unchecked);
    }
}

// Walks the caller's lines, not the rows, so each line gets an answer. With five lines and three
// rows, the last two find no row and become ticked; rows beyond the last line are ignored.
void TfmAllObj::takeTicks(std::vector<AllVehiclesPickerLine>& lines) const
{
    for (size_t i = 0; i < lines.size(); ++i) {
        const QListWidgetItem* item = int(i) < clObjects->count() ? clObjects->item(int(i)) : nullptr;
        // A line that cannot be read counts as ticked.
        lines[i].ticked = !item || item->checkState() == Qt::Checked;
    }
}

void TfmAllObj::tickAll(bool ticked)
{
    for (int i = 0; i < clObjects->count(); ++i)
        clObjects->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// Each row flips on its own, so inverting twice restores the ticks.
void TfmAllObj::invert()
{
    for (int i = 0; i < clObjects->count(); ++i) {
        QListWidgetItem* item = clObjects->item(i);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

}  // namespace corvane
