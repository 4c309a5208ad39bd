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
#include <QVBoxLayout>

#include "map/windows/area_kind_pages.h"

namespace corvane {

namespace {

template <typename W, typename... Args>
W* named(QWidget* parent, const char* name, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

}  // namespace

TileLoadPage::TileLoadPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsLoad"));
    auto* v = new QVBoxLayout(this);
    chSelect2 = named<QCheckBox>(this, "chSelect2", QStringLiteral("Выделение участка курсором"));
    v->addWidget(chSelect2);
    auto* corners = new QFormLayout;
    edZLat1 = named<QLineEdit>(this, "edZLat1");
    edZLon1 = named<QLineEdit>(this, "edZLon1");
    edZLat2 = named<QLineEdit>(this, "edZLat2");
    edZLon2 = named<QLineEdit>(this, "edZLon2");
    corners->addRow(named<QLabel>(this, "lbZLat1", QStringLiteral("Широта 1")), edZLat1);
    corners->addRow(named<QLabel>(this, "lbZLon1", QStringLiteral("Долгота 1")), edZLon1);
    AdvGlowButton13 = named<QPushButton>(this, "AdvGlowButton13", QStringLiteral("Принять точку 1"));
    AdvGlowButton13->setToolTip(QStringLiteral("Принять точку 1"));
    corners->addRow(AdvGlowButton13);
    corners->addRow(named<QLabel>(this, "lbZLat2", QStringLiteral("Широта 2")), edZLat2);
    corners->addRow(named<QLabel>(this, "lbZLon2", QStringLiteral("Долгота 2")), edZLon2);
    AdvGlowButton19 = named<QPushButton>(this, "AdvGlowButton19", QStringLiteral("Принять точку 2"));
    AdvGlowButton19->setToolTip(QStringLiteral("Принять точку 2"));
    corners->addRow(AdvGlowButton19);
    v->addLayout(corners);
    AdvGlowButton20 =
        named<QPushButton>(this, "AdvGlowButton20", QStringLiteral("Удалить намеченные точки"));
    v->addWidget(AdvGlowButton20);
    v->addWidget(named<QLabel>(this, "lbLevel", QStringLiteral("Масштаб карт закачиваемых слоев (1-24):")));
    auto* levels = new QHBoxLayout;
    spLevel = named<QSpinBox>(this, "spLevel");
    spLev2 = named<QSpinBox>(this, "spLev2");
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

    connect(spLevel, &QSpinBox::valueChanged, this, [this] { keepLevelsOrdered(true); });
    connect(spLev2, &QSpinBox::valueChanged, this, [this] { keepLevelsOrdered(false); });
}

void TileLoadPage::keepLevelsOrdered(bool firstChanged)
{
    if (spLevel->value() <= spLev2->value())
        return;
    if (firstChanged) {
        const QSignalBlocker block(spLev2);
        spLev2->setValue(spLevel->value());
    } else {
        const QSignalBlocker block(spLevel);
        spLevel->setValue(spLev2->value());
    }
}

}  // namespace corvane
