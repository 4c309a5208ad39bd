#include "map/windows/tile_delete_page.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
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

TileDeletePage::TileDeletePage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsDelete"));
    auto* v = new QVBoxLayout(this);
    chSelect3 = named<QCheckBox>(this, "chSelect3", QStringLiteral("Выделение участка курсором"));
    v->addWidget(chSelect3);
    auto* corners = new QFormLayout;
    edZZLat1 = named<QLineEdit>(this, "edZZLat1");
    edZZLon1 = named<QLineEdit>(this, "edZZLon1");
    edZZLat2 = named<QLineEdit>(this, "edZZLat2");
    edZZLon2 = named<QLineEdit>(this, "edZZLon2");
    corners->addRow(named<QLabel>(this, "lbZZLat1", QStringLiteral("Широта 1")), edZZLat1);
    corners->addRow(named<QLabel>(this, "lbZZLon1", QStringLiteral("Долгота 1")), edZZLon1);
    AdvGlowButton37 = named<QPushButton>(this, "AdvGlowButton37", QStringLiteral("Принять точку 1"));
    AdvGlowButton37->setToolTip(QStringLiteral("Принять точку 1"));
    corners->addRow(AdvGlowButton37);
    corners->addRow(named<QLabel>(this, "lbZZLat2", QStringLiteral("Широта 2")), edZZLat2);
    corners->addRow(named<QLabel>(this, "lbZZLon2", QStringLiteral("Долгота 2")), edZZLon2);
    AdvGlowButton38 = named<QPushButton>(this, "AdvGlowButton38", QStringLiteral("Принять точку 2"));
    AdvGlowButton38->setToolTip(QStringLiteral("Принять точку 2"));
    corners->addRow(AdvGlowButton38);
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
    pbDel->hide();
    v->addWidget(pbDel);
    v->addStretch(1);
}

}  // namespace corvane
