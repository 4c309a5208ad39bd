/*
 * Lays out the controls for downloading tiles of an area over a span of levels and shows the state
 * of a run. The two level boxes are tied together inside the page, so that the first level stays
 * at or below the last. The rest is driven from outside: showLevelStarted() at the start of each
 * level, showRunEnded() once after the last. Both go through showRunning(), which switches the
 * start and stop buttons.
 */
#include "map/windows/tile_load_page.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "map/windows/area_corner_rows.h"
#include "map/windows/area_kind_pages.h"
#include "map/windows/named_widget.h"

namespace corvane {

TileLoadPage::TileLoadPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsLoad"));
    auto* v = new QVBoxLayout(this);
    chSelect2 = named<QCheckBox>(this, "chSelect2", QStringLiteral("Выделение участка курсором"));
    v->addWidget(chSelect2);
    auto* corners = new QFormLayout;
    const AreaCornerRows c = addAreaCornerRows(
        this, corners,
        {"edZLat1", "edZLon1", "edZLat2", "edZLon2", "lbZLat1", "lbZLon1", "lbZLat2", "lbZLon2",
         "AdvGlowButton13", "AdvGlowButton19"},
        true);
    edZLat1 = c.lat1;
    edZLon1 = c.lon1;
    edZLat2 = c.lat2;
    edZLon2 = c.lon2;
    AdvGlowButton13 = c.take1;
    AdvGlowButton19 = c.take2;
    v->addLayout(corners);
    AdvGlowButton20 =
        named<QPushButton>(this, "AdvGlowButton20", QStringLiteral("Удалить намеченные точки"));
    v->addWidget(AdvGlowButton20);
    v->addWidget(named<QLabel>(this, "lbLevel", QStringLiteral("Масштаб карт закачиваемых слоев (1-24):")));
    auto* levels = new QHBoxLayout;
    spLevel = named<QSpinBox>(this, "spLevel");
    spLev2 = named<QSpinBox>(this, "spLev2");
    // Both boxes start at the same level, so the pair is in order before the handlers below are
    // connected.
    for (QSpinBox* s : {spLevel, spLev2}) {
        s->setRange(1, 24);
        s->setValue(8);
        levels->addWidget(s);
    }
    v->addLayout(levels);
    paMaps = new AreaKindPages("paMaps", downloadKindPages(), this);
    v->addWidget(paMaps);
    chOverwrite = named<QCheckBox>(this, "chOverwrite",
                                   QStringLiteral("Закачивать заново уже существующие растры"));
    v->addWidget(chOverwrite);
    btStartLoad = named<QPushButton>(this, "btStartLoad", QStringLiteral("Начать закачку растров"));
    btStopLoad = named<QPushButton>(this, "btStopLoad", QStringLiteral("Приостановить закачку"));
    // Nothing runs yet. From here on showRunning() keeps exactly one of the two buttons enabled.
    btStopLoad->setEnabled(false);
    v->addWidget(btStartLoad);
    v->addWidget(btStopLoad);
    pbLoad = named<QProgressBar>(this, "pbLoad");
    pbLoad->hide();
    v->addWidget(pbLoad);
    paLev = named<QWidget>(this, "paLev");
    auto* lev = new QHBoxLayout(paLev);
    lev->setContentsMargins(0, 0, 0, 0);
    lbLev = named<QLabel>(paLev, "lbLev");
    lev->addWidget(lbLev);
    paLev->hide();
    v->addWidget(paLev);
    v->addStretch(1);

    // The flag tells which box the user moved: true for the first level, false for the last.
    connect(spLevel, &QSpinBox::valueChanged, this, [this] { keepLevelsOrdered(true); });
    connect(spLev2, &QSpinBox::valueChanged, this, [this] { keepLevelsOrdered(false); });
}

void TileLoadPage::keepLevelsOrdered(bool firstChanged)
{
    // Equal levels are in order too and mean a run over a single level.
    if (spLevel->value() <= spLev2->value())
        return;
    // The box just changed keeps its value and the other follows. With both at 8, raising the
    // first to 12 makes the last 12; lowering the last to 5 then makes the first 5.
    if (firstChanged) {
        // The blocker stops the copied value from calling this method again through the other box.
        // It also silences that box for other listeners of valueChanged, who must read both boxes
        // when either one changes.
        const QSignalBlocker block(spLev2);
        spLev2->setValue(spLevel->value());
    } else {
        const QSignalBlocker block(spLevel);
        spLevel->setValue(spLev2->value());
    }
}

void TileLoadPage::showLevelStarted(const QString& levelText, int maximum)
{
    lbLev->setText(levelText);
    showRunning(true);
    // The bar counts the steps of one level and starts again at 0 with the next. A maximum of 0
    // turns it into a busy bar without a percentage.
    pbLoad->setRange(0, maximum);
    pbLoad->setValue(0);
    pbLoad->show();
}

void TileLoadPage::showRunning(bool running)
{
    btStartLoad->setEnabled(!running);
    btStopLoad->setEnabled(running);
}

void TileLoadPage::showRunEnded()
{
    paLev->hide();
    pbLoad->hide();
    // Needed after a stopped or failed run as well, since this is what enables the start button
    // again.
    showRunning(false);
}

TileLoadPage* addTileLoadTab(QTabWidget& pages)
{
    // The tab widget owns the page; the caller gets the pointer just to connect its widgets.
    auto* page = new TileLoadPage(&pages);
    pages.addTab(page, QStringLiteral("Закачка"));
    return page;
}

}  // namespace corvane
