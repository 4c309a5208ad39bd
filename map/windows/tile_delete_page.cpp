/*
 * Lays out the controls for deleting cached tiles in an area and shows the state of a running
 * deletion. The page connects no signals and deletes nothing itself: its widgets are public
 * members for other code to join up. That code calls showDeletionStarted() once,
 * showDeletionProgress() as the work goes on and showDeletionEnded() at the end.
 */
#include "map/windows/tile_delete_page.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "map/windows/area_corner_rows.h"
#include "map/windows/area_kind_pages.h"
#include "map/windows/named_widget.h"

namespace corvane {

TileDeletePage::TileDeletePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsDelete"));
    auto* v = new QVBoxLayout(this);
    chSelect3 = named<QCheckBox>(this, "chSelect3", QStringLiteral("Выделение участка курсором"));
    v->addWidget(chSelect3);
    auto* corners = new QFormLayout;
    const AreaCornerRows c = addAreaCornerRows(
        this, corners,
        {"edZZLat1", "edZZLon1", "edZZLat2", "edZZLon2", "lbZZLat1", "lbZZLon1", "lbZZLat2", "lbZZLon2",
         "AdvGlowButton37", "AdvGlowButton38"},
        true);
    // The helper creates the corner widgets; the page keeps their pointers under its own names.
    edZZLat1 = c.lat1;
    edZZLon1 = c.lon1;
    edZZLat2 = c.lat2;
    edZZLon2 = c.lon2;
    AdvGlowButton37 = c.take1;
    AdvGlowButton38 = c.take2;
    v->addLayout(corners);
    AdvGlowButton39 =
        named<QPushButton>(this, "AdvGlowButton39", QStringLiteral("Удалить намеченные точки"));
    v->addWidget(AdvGlowButton39);
    v->addWidget(named<QLabel>(this, "lbLevel3", QStringLiteral("Масштаб карт удаляемых слоев (1-24):")));
    spLevel3 = named<QSpinBox>(this, "spLevel3");
    spLevel3->setRange(1, 24);
    spLevel3->setValue(8);
    v->addWidget(spLevel3);
    paMaps2 = new AreaKindPages("paMaps2", deletionKindPages(), this);
    v->addWidget(paMaps2);
    AdvGlowButton41 = named<QPushButton>(this, "AdvGlowButton41",
                                         QStringLiteral("Удалить выбранные типы выделенных растров"));
    v->addWidget(AdvGlowButton41);
    pbDel = named<QProgressBar>(this, "pbDel");
    // Hidden until showDeletionStarted(); a hidden widget takes no room in the layout.
    pbDel->hide();
    v->addWidget(pbDel);
    v->addStretch(1);
}

void TileDeletePage::showDeletionStarted(int total)
{
    // Keeps a second deletion from being started with this button while one runs. The other
    // controls stay enabled, so the corners, level and layers can still be changed meanwhile.
    AdvGlowButton41->setEnabled(false);
    // The range comes before the value, because a progress bar ignores a value outside its range.
    // A total of 0 gives the range 0 to 0, which Qt shows as a busy bar.
    pbDel->setRange(0, total);
    pbDel->setValue(0);
    pbDel->show();
}

void TileDeletePage::showDeletionProgress(int done)
{
    // `done` is the count so far, not an increment: 30 of a total of 120 fills a quarter of the
    // bar.
    pbDel->setValue(done);
}

void TileDeletePage::showDeletionEnded()
{
    pbDel->hide();
    // This must also be reached when a deletion stops early, or the button stays disabled.
    AdvGlowButton41->setEnabled(true);
}

TileDeletePage* addTileDeleteTab(QTabWidget& pages)
{
    // The page is owned by the tab widget, so the returned pointer is valid no longer than that
    // widget and must not be deleted separately while in use.
    auto* page = new TileDeletePage(&pages);
    pages.addTab(page, QStringLiteral("Удаление"));
    return page;
}

}  // namespace corvane
