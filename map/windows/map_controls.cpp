/*
 * Creates the map's controls on the main form (the picture with its scroll bars, ribbon buttons,
 * layer switches and popup menus) and keeps their look in step with the program's state. The
 * constructor builds them in one pass. User clicks go out to mouse_, zoom_, layers_ or view_; the
 * sync methods read the state of mouse_ and layers_ back into the controls, with signals blocked
 * where buttons are checked from code. A ribbon group or option frame that the form does not have
 * is skipped, and its controls are not created.
 */
#include "map/windows/map_controls.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "map/layers_panel.h"
#include "map/map_drawing.h"
#include "map/map_renderer.h"
#include "map/mouse_interaction.h"
#include "map/projection.h"
#include "map/windows/map_view.h"
#include "map/zoom_control.h"
#include "shell/windows/tform1.h"

namespace corvane {
namespace {

// The check mark of the menus (image 85 of the menu images).
QIcon checkMark(const QWidget* w) { return w->style()->standardIcon(QStyle::SP_DialogApplyButton); }

// A small picture for icon `index` of the layer strip.
QImage layerIcon(int index)
{
    // Two rows shorter than the strip, which leaves one blank row above and one below when
    // syncStrip draws it at y = 1.
    QImage img(kLayerIconSize, kLayerIconSize - 2, QImage::Format_RGB32);
    // The corners outside the rounded square keep this colour, and syncStrip masks it out of the
    // finished strip.
    img.fill(colourFromBgr(kLayerStripTransparent));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Steps of 37 degrees give neighbouring indexes clearly different hues; the remainder keeps
    // the hue below 360, so index 10 gives 370 and wraps to 10.
    p.setBrush(QColor::fromHsv((index * 37) % 360, 160, 200));
    p.setPen(QColor(0x0C, 0x28, 0x57));
    p.drawRoundedRect(QRectF(1.5, 1.5, kLayerIconSize - 4, kLayerIconSize - 5), 3, 3);
    QFont f = p.font();
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, kLayerIconSize - 1, kLayerIconSize - 3), Qt::AlignCenter,
               QString::number(index));
    return img;
}

// A tool button that shows its icon only (its caption stays its hint).
void compact(QToolButton* b)
{
    // The text stays set on the button and is only not drawn.
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setMinimumWidth(0);
    b->setIconSize(QSize(24, 24));
}

// One row of the switch tables in buildLayers. The name must be known to layerSwitchIndex, or
// makeLayerSwitch creates nothing for it; the caption is UTF-8.
struct SwitchRow {
    const char* name;
    const char* caption;
};

QToolButton* toolButton(QWidget* parent, const char* name, const QString& caption,
                        const QString& hint, bool checkable, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    // An empty hint falls back to the caption, which keeps a button readable even after compact
    // hides its text.
    b->setToolTip(hint.isEmpty() ? caption : hint);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Without a layout on the parent the button is still created, but its position is left to the
    // caller.
    if (parent->layout())
        parent->layout()->addWidget(b);
    return b;
}

}  // namespace

MapControls::MapControls(TForm1& form, MapView& view, MapMouse& mouse, ZoomControl& zoom,
                         LayersPanel& layers)
    : QObject(&form), form_(&form), view_(view), mouse_(mouse), zoom_(zoom), layers_(layers)
{
    // ribbon_ comes first because buildLayers puts imLayers on it. The three sync calls come last:
    // they write into buttons, layerButtons and the strip label, which the build steps must have
    // filled before.
    ribbon_ = form.ribbon();
    buildArea();
    buildNavigation();
    buildZoom();
    buildDownloads();
    buildLayers();
    buildMenu();
    buildMeasure();
    syncNavigation();
    syncLayers();
    syncStrip();
}

MapControls::~MapControls()
{
    // Qt parents may already have deleted some of these objects. QPointer then reads null and the
    // delete does nothing, so no object is freed twice, also when deleting one entry takes its
    // children along.
    for (const QPointer<QObject>& o : created_)
        delete o.data();
}

QGroupBox* MapControls::group(TForm1::RibbonGroup key) const
{
    // Null when there is no form; callers test the result and leave out the controls of that
    // group.
    return form_ ? form_->ribbonGroup(key) : nullptr;
}

QFrame* MapControls::optionFrame(OptionPanel panel) const
{
    if (!form_)
        return nullptr;
    // None has no frame and ends in the null return below, as does a value outside the
    // enumeration.
    switch (panel) {
    case OptionPanel::Google: return form_->layerOptionPanel(TForm1::LayerOptionPanel::Google);
    case OptionPanel::Other: return form_->layerOptionPanel(TForm1::LayerOptionPanel::Other);
    case OptionPanel::Wiki: return form_->layerOptionPanel(TForm1::LayerOptionPanel::Wiki);
    case OptionPanel::Yandex: return form_->layerOptionPanel(TForm1::LayerOptionPanel::Yandex);
    case OptionPanel::None: break;
    }
    return nullptr;
}

void MapControls::buildArea()
{
    area_ = new QWidget;
    area_->setObjectName(QStringLiteral("mapViewArea"));
    area_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* grid = new QGridLayout(area_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The view moves into the new area, which becomes its Qt parent. The grid has the picture at
    // (0, 0), the vertical bar to its right and the horizontal bar below, so an overlay on the
    // whole area must span 2 x 2 cells.
    view_.setParent(area_);
    grid->addWidget(&view_, 0, 0);
    sbVer = new QScrollBar(Qt::Vertical, area_);
    sbVer->setObjectName(QStringLiteral("sbVer"));
    sbHor = new QScrollBar(Qt::Horizontal, area_);
    sbHor->setObjectName(QStringLiteral("sbHor"));
    grid->addWidget(sbVer, 0, 1);
    grid->addWidget(sbHor, 1, 0);
    for (QScrollBar* bar : {sbHor, sbVer}) {
        // The range counts tiles, not pixels. A level below 1 falls back to the entry for level 1.
        bar->setRange(0, tilesPerSide[zoom_.levelShown() >= 1 ? zoom_.levelShown() : 1]);
        // Either bar reports both positions, so both must exist before the first connection; that
        // is why they are created ahead of this loop.
        connect(bar, &QScrollBar::valueChanged, this,
                [this] { zoom_.sbHorChange(sbHor->value(), sbVer->value()); });
    }
}

void MapControls::buildNavigation()
{
    // The position in this array is the button's tag: it picks the name, the slot in btNavigation,
    // the argument of btNavigationClick and the entry of mouse_.navigation that syncNavigation
    // shows. Keep all of them in the same order.
    const TForm1::RibbonGroup groups[3] = {TForm1::RibbonGroup::ToolsMain, TForm1::RibbonGroup::SatMain,
                                           TForm1::RibbonGroup::MapsMain};
    const char* names[3] = {"btNavigation", "btNavigation_2", "btNavigation_3"};
    for (int tag = 0; tag < 3; ++tag) {
        QWidget* group = this->group(groups[tag]);
        if (!group)
            continue;
        QToolButton* b = made(toolButton(group, names[tag], QStringLiteral("Навигация по карте"),
                                         QString(), true, QStyle::SP_ArrowUp));
        b->setProperty("Tag", tag);
        btNavigation[size_t(tag)] = b;
        if (tag == 2)
            compact(b);  // the crowded "Карты" page shows its icon only
        // Uses clicked and not toggled, because setChecked does not emit clicked; updating the
        // button from code therefore does not start a navigation change.
        connect(b, &QToolButton::clicked, this, [this, tag](bool down) {
            mouse_.btNavigationClick(tag, down);
        });
    }
}

void MapControls::buildZoom()
{
    if (QWidget* group = this->group(TForm1::RibbonGroup::MapsMain)) {
        AdvGlowButton24 = made(toolButton(group, "AdvGlowButton24", QStringLiteral("Уменьшить"),
                                     QStringLiteral("Уменьшить масштаб карты"), false,
                                     QStyle::SP_ArrowDown));
        AdvGlowButton48 = made(toolButton(group, "AdvGlowButton48", QStringLiteral("Увеличить"),
                                     QStringLiteral("Увеличить масшатб карты"), false,
                                     QStyle::SP_ArrowUp));
        TeButton5 = made(toolButton(group, "TeButton5", QStringLiteral("Скриншот"),
                                    QStringLiteral("Сделать скриншот"), false,
                                    QStyle::SP_DialogSaveButton));
        for (QToolButton* b : {AdvGlowButton24, AdvGlowButton48, TeButton5})
            compact(b);
        // The handler numbers do not follow the button names: zooming out calls
        // AdvGlowButton26Click and zooming in calls AdvGlowButton25Click, while the button named
        // AdvGlowButton26 is one of the download buttons.
        connect(AdvGlowButton24, &QToolButton::clicked, this, [this] { zoom_.AdvGlowButton26Click(); });
        connect(AdvGlowButton48, &QToolButton::clicked, this, [this] { zoom_.AdvGlowButton25Click(); });
        connect(TeButton5, &QToolButton::clicked, &view_, &MapView::TeButton5Click);
    }
    QToolButton* btLevel = form_ ? form_->levelButton() : nullptr;
    // The level menu is built even when the Maps group is absent, since setCheckedLevel goes
    // through all 24 entries of levelItems.
    pmLevel = made(new QMenu(form_));
    pmLevel->setObjectName(QStringLiteral("pmLevel"));
    for (int tag = 1; tag <= 24; ++tag) {
        QAction* a = pmLevel->addAction(QStringLiteral("%1").arg(tag, 2, 10, QLatin1Char('0')));
        // The number is padded to two digits and a 1 is appended: level 1 becomes N011 and level
        // 24 becomes N241.
        a->setObjectName(QStringLiteral("N%1").arg(tag, 2, 10, QLatin1Char('0')) + QLatin1Char('1'));
        a->setData(tag);
        levelItems[size_t(tag - 1)] = a;
        connect(a, &QAction::triggered, this, [this, tag] { zoom_.N011Click(tag); });
    }
    if (btLevel) {
        connect(btLevel, &QToolButton::clicked, this, [this, btLevel] {
            // The offset is in the button's own coordinates, so the menu opens 2 pixels right of
            // and 20 below its top-left corner. popup returns at once; the choice arrives through
            // the triggered connections above.
            pmLevel->popup(btLevel->mapToGlobal(QPoint(2, 20)));
        });
    }
}

void MapControls::buildDownloads()
{
    const TForm1::RibbonGroup groups[3] = {TForm1::RibbonGroup::ToolsMain, TForm1::RibbonGroup::SatMain,
                                           TForm1::RibbonGroup::MapsMain};
    const char* names[3] = {"btDownload", "AdvGlowButton47", "AdvGlowButton26"};
    // Pointers to the members let one loop fill three separately named buttons. The order must
    // match groups and names, and index 2 must stay the Maps page because of the compact call.
    QToolButton** buttons[3] = {&btDownload, &AdvGlowButton47, &AdvGlowButton26};
    for (int i = 0; i < 3; ++i) {
        QWidget* group = this->group(groups[i]);
        if (!group)
            continue;
        QToolButton* b = made(toolButton(group, names[i], QStringLiteral("Загрузка карт"),
                                         QStringLiteral("Загрузить недостающие блоки карт"), false,
                                         QStyle::SP_ArrowDown));
        if (i == 2)
            compact(b);  // the crowded "Карты" page shows its icon only
        *buttons[i] = b;
    }
}

// One layer switch (a radio button for a base map, else a check box) on
// `parent`, clicked into the layer state.
void MapControls::makeLayerSwitch(QWidget* parent, const char* name, const char* caption)
{
    // The layer table decides whether a switch exists and of which kind it is; an unknown name
    // adds no control.
    const int index = layerSwitchIndex(QString::fromLatin1(name));
    if (index < 0)
        return;
    const LayerSwitchInfo& info = layerSwitches()[size_t(index)];
    QAbstractButton* b = nullptr;
    if (info.kind == SwitchKind::Base) {
        auto* r = new QRadioButton(QString::fromUtf8(caption), parent);
        // Exclusivity is left to layers_. With it on, Qt would also refuse to uncheck the checked
        // button of a group, and syncLayers could not clear a base map that is no longer selected.
        r->setAutoExclusive(false);  // the sixteen lie on different tool bars
        b = r;
    } else {
        b = new QCheckBox(QString::fromUtf8(caption), parent);
    }
    made(b);
    b->setObjectName(QString::fromLatin1(name));
    if (parent->layout())
        parent->layout()->addWidget(b);
    // Keyed by the name that layers_ uses, so syncLayers can ask for each button's state directly.
    // Names must be unique, since a second button of the same name would replace the first here.
    layerButtons[b->objectName()] = b;
    const QString switchName = b->objectName();
    // Qt has already flipped the button when this runs. The click is passed on, then all switches
    // are read back, because the state in layers_ decides what is shown and one click may affect
    // other switches.
    connect(b, &QAbstractButton::clicked, this, [this, switchName](bool checked) {
        layers_.click(switchName, checked);
        syncLayers();
    });
}

void MapControls::buildLayers()
{
    // The switches that stand directly on the ribbon, in display order. The last field names the
    // drop-down panel that the group's "..." button opens; None means that the group gets no such
    // button.
    const struct {
        TForm1::RibbonGroup toolbar;
        std::vector<SwitchRow> rows;
        OptionPanel panel;
    } bars[] = {
        {TForm1::RibbonGroup::Google, {{"rb1", "Спутник"}, {"rb2", "Гибрид"}, {"rb3", "Карта"}}, OptionPanel::Google},
        {TForm1::RibbonGroup::Other, {{"chIngit", "Navitel"}, {"rb5", "Растровые"}, {"chVector", "Векторные"}},
         OptionPanel::Other},
        {TForm1::RibbonGroup::Yahoo, {{"chYahoo1", "Спутник"}, {"chYahoo2", "Гибрид"}, {"chYahoo3", "Карта"}},
         OptionPanel::None},
        {TForm1::RibbonGroup::Yandex, {{"chYandex1", "Спутник"}, {"chYandex2", "Гибрид"}, {"chYandex3", "Карта"}},
         OptionPanel::Yandex},
        {TForm1::RibbonGroup::Wiki, {{"chWiki1", "Карта"}, {"chWiki2", "Гибрид"}, {"chWiki3", "Вектор"}},
         OptionPanel::Wiki},
        {TForm1::RibbonGroup::Osm, {{"chOSM", "mapsurfer"}, {"chOSM2", "Cycle"}, {"chOSM3", "MAPNIK"}},
         OptionPanel::None},
        {TForm1::RibbonGroup::Mail, {{"chMa1", "Спутник"}, {"chMa2", "Карта"}}, OptionPanel::None},
        {TForm1::RibbonGroup::Kosmosnimki, {{"chKs2", "Карта"}, {"chKs1", "Спутник"}}, OptionPanel::None},
        {TForm1::RibbonGroup::VirtualEarth, {{"chVe1", "Спутник"}, {"chVe2", "Карта"}}, OptionPanel::None},
    };
    // The switches inside the drop-down panels. Wiki has no rows, but its frame still gets a
    // layout and a size so that it can be opened.
    const struct {
        OptionPanel panel;
        std::vector<SwitchRow> rows;
    } panels[] = {
        {OptionPanel::Google, {{"rb4", "Рельеф"}, {"chWiki", "Wikipedia"}, {"chPhoto", "Фото (Panoramio)"}}},
        {OptionPanel::Other,
         {{"chGu", "Gurtam"}, {"chEA", "eAtlas"}, {"chRel", "Рельеф"}, {"chMM", "multimap"},
          {"chGrad", "Координатная сетка"}, {"chTele", "Tele Atlas"}}},
        {OptionPanel::Yandex,
         {{"chYandex4", "Яндекс - народная карта"}, {"chYandex5", "Народная карта - гибрид"},
          {"chYandex6", "Народная карта - вектор"}}},
        {OptionPanel::Wiki, {}},
    };

    for (const auto& bar : bars) {
        QGroupBox* group = this->group(bar.toolbar);
        if (!group)
            continue;
        // The switches go into a column of their own, because the group's layout would otherwise
        // take them one by one next to the "..." button.
        auto* column = made(new QWidget(group));
        QFont small = column->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        column->setFont(small);
        auto* v = new QVBoxLayout(column);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        for (const SwitchRow& row : bar.rows)
            makeLayerSwitch(column, row.name, row.caption);
        group->layout()->addWidget(column);
        if (bar.panel != OptionPanel::None) {
            auto* option = made(new QToolButton(group));
            option->setObjectName(group->objectName() + QStringLiteral("Option"));
            option->setText(QStringLiteral("..."));
            option->setAutoRaise(true);
            option->setFixedWidth(18);
            group->layout()->addWidget(option);
            const OptionPanel panel = bar.panel;
            // layers_ decides which panel is open; syncOptionPanels then shows that one and hides
            // the others.
            connect(option, &QToolButton::clicked, this, [this, panel] {
                layers_.optionClick(panel);
                syncOptionPanels();
            });
        }
    }
    for (const auto& p : panels) {
        QWidget* frame = optionFrame(p.panel);
        if (!frame)
            continue;
        // A frame that already has a layout keeps it, and the switches are added there.
        if (!frame->layout()) {
            auto* v = new QVBoxLayout(frame);
            v->setContentsMargins(6, 6, 6, 6);
            v->setSpacing(2);
        }
        for (const SwitchRow& row : p.rows)
            makeLayerSwitch(frame, row.name, row.caption);
        // The frame is positioned by hand in syncOptionPanels, so its size has to be set here once
        // its switches are in.
        frame->adjustSize();
    }

    if (ribbon_) {
        // The label lies freely on the ribbon without a layout; syncStrip gives it its picture,
        // size and place.
        imLayers = made(new QLabel(ribbon_));
        imLayers->setObjectName(QStringLiteral("imLayers"));
        imLayers->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        // QLabel has no clicked signal, so presses are caught in eventFilter.
        imLayers->installEventFilter(this);
        imLayers->setCursor(Qt::PointingHandCursor);
    }
}

void MapControls::buildMenu()
{
    pmMain = made(new QMenu(form_));
    pmMain->setObjectName(QStringLiteral("pmMain"));
    const auto item = [this](const char* name, const QString& caption) {
        QAction* a = pmMain->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    itPoint1 = item("itPoint1", QStringLiteral("Начальная точка"));
    itPoint2 = item("itPoint2", QStringLiteral("Конечная точка"));
    itKvitMessHalvorn = item("itKvitMessHalvorn", QStringLiteral("Квитировать сообщение Halvorn"));
    pmMain->addSeparator();
    CustomItem4 = item("CustomItem4", QStringLiteral("Загрузить недостающие блоки"));
    itDownload = item("itDownload", QStringLiteral("Загрузить выбранный блок"));
    CustomItem23 = item("CustomItem23", QStringLiteral("Удалить выбранный блок"));
    itCopyLink = item("itCopyLink", QStringLiteral("Показать ссылки на блоки"));
    pmMain->addSeparator();
    itScroll = item("itScroll", QStringLiteral("Кнопки скроллинга"));
    itDopInfo = item("itDopInfo", QStringLiteral("Доп.информация"));
    // These three start disabled, so choosing them has no effect until something enables them.
    itPoint1->setEnabled(false);
    itPoint2->setEnabled(false);
    itKvitMessHalvorn->setEnabled(false);
    connect(itScroll, &QAction::triggered, this, [this] { zoom_.itScrollClick(); });
    connect(itDopInfo, &QAction::triggered, this, [this] { zoom_.itDopInfoClick(); });
}

QAction* MapControls::addMainItem(const char* name, const QString& caption)
{
    auto* a = new QAction(caption, pmMain);
    a->setObjectName(QString::fromLatin1(name));
    // New items go in front of CustomItem4, each followed by its own separator. Adding A and then
    // B gives A, separator, B, separator, CustomItem4, so the calls appear in the order they were
    // made.
    pmMain->insertAction(CustomItem4, a);
    if (CustomItem4)
        pmMain->insertSeparator(CustomItem4);
    return a;
}

bool MapControls::eventFilter(QObject* watched, QEvent* event)
{
    // A press on the strip opens the third ribbon page, the one whose tab it covers. The event is
    // not swallowed: the base class result lets the label handle it as well.
    if (watched == imLayers && event->type() == QEvent::MouseButtonPress && ribbon_)
        ribbon_->setCurrentIndex(2);
    return QObject::eventFilter(watched, event);
}

void MapControls::buildMeasure()
{
    if (QWidget* group = this->group(TForm1::RibbonGroup::Measure)) {
        btRuler = made(toolButton(group, "btRuler", QStringLiteral("Измерение расстояний"), QString(),
                                  true, QStyle::SP_ArrowRight));
        btArea = made(toolButton(group, "btArea", QStringLiteral("Измерение площади"), QString(),
                                 true, QStyle::SP_TitleBarMaxButton));
    }
    // The ruler menu does not depend on the Measure group, since pictureMenu can return it
    // whenever mouse_ is measuring.
    pmRuler = made(new QMenu(form_));
    pmRuler->setObjectName(QStringLiteral("pmRuler"));
    itDeleteRuler = pmRuler->addAction(QStringLiteral("Удалить точку"));
    itDeleteRuler->setObjectName(QStringLiteral("itDeleteRuler"));
    itDeleteAllRuler = pmRuler->addAction(QStringLiteral("Удалить все точки"));
    itDeleteAllRuler->setObjectName(QStringLiteral("itDeleteAllRuler"));
}

QMenu* MapControls::pictureMenu() const
{
    // Measuring takes precedence over an editor's menu, and that over the main menu, so the point
    // commands stay reachable while a ruler or area is being drawn.
    if (mouse_.ruler || mouse_.area)
        return pmRuler;
    return editorMenu ? editorMenu : pmMain;
}

void MapControls::popupMenu(const QPoint& globalPos)
{
    if (QMenu* menu = pictureMenu())
        menu->popup(globalPos);
}

void MapControls::setMenuCheck(QAction* item, bool on)
{
    // The mark is an icon and not Qt's checked state, so isChecked on these actions does not tell
    // whether they are marked. An empty icon removes the mark.
    if (item && form_)
        item->setIcon(on ? checkMark(form_) : QIcon());
}

void MapControls::syncNavigation()
{
    for (int i = 0; i < 3; ++i)
        if (QToolButton* b = btNavigation[size_t(i)]) {
            // setChecked emits toggled when the state changes; the blocker keeps this update from
            // reaching listeners as if the user had pressed the button.
            const QSignalBlocker block(b);
            b->setChecked(mouse_.navigation[size_t(i)]);
        }
    const std::pair<QToolButton*, bool> measuring[] = {{btRuler, mouse_.ruler}, {btArea, mouse_.area}};
    for (const auto& [b, down] : measuring)
        if (b) {
            const QSignalBlocker block(b);
            b->setChecked(down);
        }
}

void MapControls::syncLayers()
{
    // Both the check and the enabled state are read from layers_, so this can be called after any
    // change there, whatever caused it.
    for (auto& [name, b] : layerButtons) {
        const QSignalBlocker block(b);
        b->setChecked(layers_.checked(name));
        b->setEnabled(layers_.enabled(name));
    }
}

void MapControls::syncStrip()
{
    if (!ribbon_)
        return;
    const int mapsPage = 2;
    // The caption is set before the strip is placed, because the tab's rectangle read below
    // depends on the text.
    if (ribbon_->count() > mapsPage)
        ribbon_->setTabText(mapsPage, layers_.pageCaption());
    if (!imLayers)
        return;
    const std::vector<int>& icons = layers_.stripIcons();
    // Without icons the label is hidden, which also spares creating an image of no width.
    if (icons.empty()) {
        imLayers->hide();
        return;
    }
    QImage strip(layers_.stripWidth(), kLayerIconSize, QImage::Format_RGB32);
    strip.fill(colourFromBgr(kLayerStripTransparent));
    {
        // The inner scope ends the painter before the image is converted to a pixmap.
        QPainter p(&strip);
        // Each icon takes one square of kLayerIconSize, so icon 2 starts at twice that width.
        for (size_t i = 0; i < icons.size(); ++i)
            p.drawImage(QPoint(kLayerIconSize * int(i), 1), layerIcon(icons[i]));
    }
    QPixmap pixmap = QPixmap::fromImage(strip);
    // Pixels of exactly the fill colour become see-through. Blended edge pixels differ from it and
    // stay visible.
    pixmap.setMask(pixmap.createMaskFromColor(colourFromBgr(kLayerStripTransparent)));
    imLayers->setPixmap(pixmap);
    imLayers->resize(strip.size());
    // Over the leading blanks of the third page's caption.
    const QRect tab = ribbon_->tabBar()->tabRect(mapsPage);
    // The tab rectangle is in tab bar coordinates, while the label is a child of the ribbon, so
    // the corner is converted before the move.
    const QPoint at = ribbon_->tabBar()->mapTo(ribbon_, tab.topLeft());
    imLayers->move(at.x() + 8, at.y() + (tab.height() - kLayerIconSize) / 2);
    imLayers->show();
    // The label overlaps the tab bar, and without this it could end up behind it.
    imLayers->raise();
}

void MapControls::syncOptionPanels()
{
    for (OptionPanel p : {OptionPanel::Google, OptionPanel::Other, OptionPanel::Wiki, OptionPanel::Yandex}) {
        QWidget* frame = optionFrame(p);
        if (!frame)
            continue;
        // openPanel gives a single value, so at most one frame stays visible.
        if (layers_.openPanel() != p) {
            frame->hide();
            continue;
        }
        // Pairs each panel with the group whose "..." button opens it. The pairs must agree with
        // the bars table in buildLayers, or a panel would open under another group.
        const TForm1::RibbonGroup toolbar = p == OptionPanel::Google  ? TForm1::RibbonGroup::Google
                                            : p == OptionPanel::Other ? TForm1::RibbonGroup::Other
                                            : p == OptionPanel::Wiki  ? TForm1::RibbonGroup::Wiki
                                                                      : TForm1::RibbonGroup::Yandex;
        // The offset is counted from the group's left edge: an offset of 10 with the group at x =
        // 300 in the form gives 310. Without the group the offset alone is used.
        int left = optionPanelOffset(p);
        if (QWidget* bar = group(toolbar))
            left += bar->mapTo(form_, QPoint(0, 0)).x();
        frame->move(left, kOptionPanelTop);
        frame->show();
        frame->raise();
    }
}

void MapControls::setLevelCaption(int level)
{
    if (QToolButton* btLevel = form_ ? form_->levelButton() : nullptr)
        btLevel->setText(QString::number(level));
}

void MapControls::setCheckedLevel(int level)
{
    // Goes through all entries, so the earlier mark is cleared in the same pass; a level outside 1
    // to 24 leaves no entry marked.
    for (int tag = 1; tag <= 24; ++tag)
        setMenuCheck(levelItems[size_t(tag - 1)], tag == level);
}

void MapControls::setScrollPositions(int tileX, int tileY)
{
    // setValue emits valueChanged, which calls zoom_.sbHorChange, so the flag is up while the bars
    // move from code. The old value is put back instead of false, so a caller that had already
    // raised the flag still finds it raised.
    const bool busy = zoom_.scrollBarsBusy;
    zoom_.scrollBarsBusy = true;
    sbHor->setValue(tileX);
    sbVer->setValue(tileY);
    zoom_.scrollBarsBusy = busy;
}

void MapControls::setScrollMaximum(int maximum)
{
    // A maximum below the current value pulls the value down and emits valueChanged: a bar at 900
    // given a maximum of 512 moves to 512. Hence the same flag as in setScrollPositions.
    const bool busy = zoom_.scrollBarsBusy;
    zoom_.scrollBarsBusy = true;
    sbHor->setMaximum(maximum);
    sbVer->setMaximum(maximum);
    zoom_.scrollBarsBusy = busy;
}

void MapControls::showScrollBars(bool visible)
{
    sbHor->setVisible(visible);
    sbVer->setVisible(visible);
}

}  // namespace corvane
