// The ribbon of the main window: its three pages and groups, the
// quick-access buttons, the application menu, collapse and expand.
#include "shell/app.h"
#include "shell/windows/error_panel.h"
#include "shell/windows/ribbon.h"
#include "shell/windows/section_typing.h"
#include "shell/windows/tfmabout.h"
#include "shell/windows/tfmadmin.h"
#include "shell/windows/tfmoptions.h"
#include "shell/windows/tform1.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QStringListModel>
#include <QMenu>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QSpacerItem>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace corvane {
namespace {

// A long caption goes on two lines, broken at the blank nearest its middle.
QString twoLines(const QString& caption)
{
    // Up to 12 characters stay on one line.
    if (caption.size() <= 12)
        return caption;
    qsizetype best = -1;
    // "Поиск в интернет" has 16 characters, so its middle is 8; the blanks at 5 and 7 lie 3 and 1
    // away, and the one at 7 becomes the line break. On a tie the earlier blank stays, because the
    // comparison is strict.
    for (qsizetype i = 0; i < caption.size(); ++i)
        if (caption[i] == QLatin1Char(' ') &&
            (best < 0 || std::abs(i - caption.size() / 2) < std::abs(best - caption.size() / 2)))
            best = i;
    // A long caption without a blank is left whole.
    if (best < 0)
        return caption;
    QString wrapped = caption;
    wrapped[best] = QLatin1Char('\n');
    return wrapped;
}

QToolButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const QString& hint = QString(), bool checkable = false,
                        QStyle::StandardPixmap icon = QStyle::SP_CustomBase)
{
    // A parent with a layout gets the button appended, so the order of the makeButton calls is the
    // order of the buttons in the group.
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(twoLines(caption));
    // SP_CustomBase stands for "no icon" here. Any other value needs a parent, since its style
    // supplies the picture.
    if (icon != QStyle::SP_CustomBase)
        b->setIcon(parent->style()->standardIcon(icon));
    // The fallback is the caption as passed in, so the tip has no line break even where the
    // button's text has one.
    b->setToolTip(hint.isEmpty() ? caption : hint);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumWidth(64);
    if (parent && parent->layout())
        parent->layout()->addWidget(b);
    return b;
}

// A group that other parts fill later keeps room for its title (a spacer,
// not a fixed minimum width, so the group still grows with what it gets).
void placeholder(QGroupBox* group)
{
    // The title's width in the group's own font plus 8 pixels. The group must already have a
    // layout, because the spacer is added to it without a check.
    const int width = group->fontMetrics().horizontalAdvance(group->title()) + 8;
    group->layout()->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
}

}  // namespace

// Has to run before buildDockPanels and connectControlSignals, which connect to the buttons made
// here. The order of the three pages matters too: alarmButtonOnPage picks its button by page
// index.
void TForm1::buildRibbon()
{
    MainPager = new Ribbon(this);
    setMenuWidget(MainPager);
    buildToolsPage();
    buildSatPage();
    buildMapsPage();

    // Connected only after the pages exist, so adding the first page does not already run
    // MainPagerChange.
    connect(MainPager, &QTabWidget::currentChanged, this, &TForm1::MainPagerChange);
    // A click on a page's tab while the ribbon is collapsed would otherwise
    // show nothing: it expands the ribbon as the expand button does.
    connect(MainPager, &QTabWidget::tabBarClicked, this, [this](int index) {
        // The index is negative when the click hits the bar beside the tabs.
        if (index < 0 || !MainPager->isCollapsed())
            return;
        // The same pair of calls as for a click on btExpand: the first expands the ribbon and
        // stores the setting, the second puts the marks of the two buttons right.
        btExpandClick();
        btExpandMouseUp();
    });
    buildQuickAccess();
    buildMenu();
}

// The page "Инструменты".
void TForm1::buildToolsPage()
{
    QWidget* tools = MainPager->addPage(QStringLiteral("Инструменты"), QStringLiteral("pgTools"));
    QGroupBox* g = MainPager->addGroup(tools, QStringLiteral("Основные инструменты"),
                                       QStringLiteral("tbToolsMain"));
    // ribbonGroups_ is indexed by the enumerator's value. Groups that are not entered here, such
    // as tbToolsExtra, are reached only through their own buttons.
    ribbonGroups_[size_t(RibbonGroup::ToolsMain)] = g;
    btObjects = makeButton(g, "btObjects", QStringLiteral("Справочник объектов"), {}, false,
                           QStyle::SP_FileDialogDetailedView);
    // The checkable buttons on this page each belong to a dock panel in buildDockPanels: down
    // means open. btObjects and btCal are plain push buttons.
    btBookMarks = makeButton(g, "btBookMarks", QStringLiteral("Закладки"), {}, true,
                             QStyle::SP_DialogYesButton);
    btLaidRoutes = makeButton(g, "btLaidRoutes", QStringLiteral("Маршруты"),
                              QStringLiteral("Прокладка маршрутов"), true, QStyle::SP_ArrowRight);
    btRastr = makeButton(g, "btRastr", QStringLiteral("Растры"), {}, true, QStyle::SP_DirIcon);
    g = MainPager->addGroup(tools, QStringLiteral("Измерения"), QStringLiteral("tbMeasure"));
    // The measuring group gets no buttons here; it is only entered in ribbonGroups_.
    ribbonGroups_[size_t(RibbonGroup::Measure)] = g;
    g = MainPager->addGroup(tools, QStringLiteral("Дополнительные инструменты"),
                            QStringLiteral("tbToolsExtra"));
    btEditor = makeButton(g, "btEditor", QStringLiteral("Редактор карт"), {}, true,
                          QStyle::SP_FileDialogContentsView);
    btReports = makeButton(g, "btReports", QStringLiteral("Отчеты"), {}, true,
                           QStyle::SP_FileDialogListView);
    btRaces = makeButton(g, "btRaces", QStringLiteral("Смены"), {}, true, QStyle::SP_BrowserReload);
    btSchedule = makeButton(g, "btSchedule", QStringLiteral("Расписание"),
                            QStringLiteral("Расписание движения объектов"), true,
                            QStyle::SP_FileDialogInfoView);
    // Each of the three pages has an alarm button. All three are tied to paAlarm, and setPanelOpen
    // keeps their marks the same.
    btAlarm = makeButton(g, "btAlarm", QStringLiteral("Тревожные сообщения"), {}, true,
                         QStyle::SP_MessageBoxCritical);
    btCal = makeButton(g, "btCal", QStringLiteral("Календарь событий"), {}, false,
                       QStyle::SP_FileDialogDetailedView);
    g = MainPager->addGroup(tools, QStringLiteral("Сервис"), QStringLiteral("tbService"));
    AdvGlowButton56 = makeButton(g, "AdvGlowButton56", QStringLiteral("Протокол ошибок"),
                                 QStringLiteral("Показать протокол ошибок"), false,
                                 QStyle::SP_MessageBoxWarning);
    connect(AdvGlowButton56, &QToolButton::clicked, this, &TForm1::AdvGlowButton56Click);
}

// The page "Спутники".
void TForm1::buildSatPage()
{
    QWidget* sat = MainPager->addPage(QStringLiteral("Спутники"), QStringLiteral("pgSat"));
    QGroupBox* g = MainPager->addGroup(sat, QStringLiteral("Основные инструменты"),
                                       QStringLiteral("tbSatMain"));
    ribbonGroups_[size_t(RibbonGroup::SatMain)] = g;
    btGPS2 = makeButton(g, "btGPS2", QStringLiteral("SAT-данные"), {}, true, QStyle::SP_DriveNetIcon);
    btAlarm_2 = makeButton(g, "btAlarm_2", QStringLiteral("Тревожные сообщения"), {}, true,
                           QStyle::SP_MessageBoxCritical);
    // Checkable, yet tied to no dock panel: its state leaves the window only through
    // statObjectsToggled and statObjectsClicked.
    btStatObjects = makeButton(g, "btStatObjects", QStringLiteral("Статусы объектов"), {}, true,
                               QStyle::SP_FileDialogListView);

    buildSelectionGroup(sat);
    buildSatOpsGroup(sat);
    buildLogGroup(sat);
}

// The selection's object and period, and the buttons that select.
void TForm1::buildSelectionGroup(QWidget* sat)
{
    QGroupBox* g = MainPager->addGroup(sat, QStringLiteral("Параметры выборки"), QStringLiteral("tbSelect"));
    // The pickers get a widget of their own so that a grid can sit inside the group's layout.
    // periodEdits hands this widget out, and setObjectPicker swaps the object list within its
    // grid.
    auto* pickers = new QWidget(g);
    auto* grid = new QGridLayout(pickers);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    cbObjects = new QComboBox(pickers);
    cbObjects->setObjectName(QStringLiteral("cbObjects"));
    cbObjects->setMinimumWidth(200);
    dtpB_date = new QDateEdit(pickers);
    dtpB_date->setObjectName(QStringLiteral("dtpB_date"));
    dtpE_date = new QDateEdit(pickers);
    dtpE_date->setObjectName(QStringLiteral("dtpE_date"));
    dtpB_time = new QTimeEdit(pickers);
    dtpB_time->setObjectName(QStringLiteral("dtpB_time"));
    dtpE_time = new QTimeEdit(pickers);
    dtpE_time->setObjectName(QStringLiteral("dtpE_time"));
    for (QDateEdit* d : {dtpB_date, dtpE_date}) {
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        d->setCalendarPopup(true);
        // Both dates start at today; the time edits are not set here and keep their initial value.
        d->setDate(QDate::currentDate());
    }
    for (QTimeEdit* t : {dtpB_time, dtpE_time})
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // The element type is spelled out because the list mixes QDateEdit and QTimeEdit pointers,
    // from which no common type can be deduced.
    for (QDateTimeEdit* e : std::initializer_list<QDateTimeEdit*>{dtpB_date, dtpB_time, dtpE_date, dtpE_time})
        SectionTyping::install(e);
    // The object list spans all three columns; the two rows below hold a label, a date and a time
    // each.
    grid->addWidget(cbObjects, 0, 0, 1, 3);
    auto* fromLabel = new QLabel(QStringLiteral("с"), pickers);
    fromLabel->setBuddy(dtpB_date);
    grid->addWidget(fromLabel, 1, 0);
    grid->addWidget(dtpB_date, 1, 1);
    grid->addWidget(dtpB_time, 1, 2);
    auto* toLabel = new QLabel(QStringLiteral("по"), pickers);
    toLabel->setBuddy(dtpE_date);
    grid->addWidget(toLabel, 2, 0);
    grid->addWidget(dtpE_date, 2, 1);
    grid->addWidget(dtpE_time, 2, 2);
    g->layout()->addWidget(pickers);
    btSelect = makeButton(g, "btSelect", QStringLiteral("Выборка сообщений"),
                          QStringLiteral("Выбрать данные из базы за период"), false,
                          QStyle::SP_DialogApplyButton);
    btFilterGps = makeButton(g, "btFilterGps", QStringLiteral("Фильтр"), {}, true,
                             QStyle::SP_FileDialogContentsView);
}

// Downloads, tracking, the message server and the SAT settings.
void TForm1::buildSatOpsGroup(QWidget* sat)
{
    QGroupBox* g = MainPager->addGroup(sat, QStringLiteral("Операции и параметры SAT"),
                                       QStringLiteral("tbSatOps"));
    // addSourceWidget looks this group up to append the controls that the subsystems supply.
    ribbonGroups_[size_t(RibbonGroup::SatOps)] = g;
    btDownRemote = makeButton(g, "btDownRemote", QStringLiteral("Скачать sat-данные"),
                              QStringLiteral("Скачать данные из удаленной базы"), false,
                              QStyle::SP_ArrowDown);
    btAutoTracking = makeButton(g, "btAutoTracking", QStringLiteral("Автотрекинг"), {}, true,
                                QStyle::SP_MediaPlay);
    btServer = makeButton(g, "btServer", QStringLiteral("Сервер сообщений"), {}, true,
                          QStyle::SP_DriveNetIcon);
    btCOM = makeButton(g, "btCOM", QStringLiteral("Обновить COM"), {}, false,
                       QStyle::SP_BrowserReload);
    // The tracker server and the COM port belong to data sources 3 and 2, 5;
    // the start-up shows them for those.
    btServer->hide();
    btCOM->hide();
    AdvGlowButton7 = makeButton(g, "AdvGlowButton7", QStringLiteral("Настройки SAT"), {}, false,
                                QStyle::SP_FileDialogDetailedView);
    btExportGoogle = makeButton(g, "btExportGoogle", QStringLiteral("Экспорт/импорт трека"),
                                QStringLiteral("Экспорт трека в Google Earth и OziExplorer, импорт из OziExplorer"), false,
                                QStyle::SP_DialogSaveButton);
}

// The status log, the sessions grid and the extra panel.
void TForm1::buildLogGroup(QWidget* sat)
{
    QGroupBox* g = MainPager->addGroup(sat, QStringLiteral("Протокол работы"), QStringLiteral("tbLog"));
    memo = new QListView(g);
    memo->setObjectName(QStringLiteral("memo"));
    // The list reads the log's model directly, so new rows appear without copying. The view does
    // not own the model, which must outlive it.
    memo->setModel(app_.statusLog.model());
    memo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    memo->setMinimumWidth(150);
    memo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    g->layout()->addWidget(memo);
    // Gives the log the spare room of the page. The cast is unchecked, so the page's layout has to
    // remain a box layout.
    static_cast<QBoxLayout*>(sat->layout())->setStretchFactor(g, 1);
    // With memo as the context object the connection ends when the list is destroyed, so the
    // lambda never runs on a deleted list.
    connect(&app_.statusLog, &StatusLog::currentRowChanged, memo, [this](int row) {
        // A negative row leaves the current row and the scroll position as they are; the list is
        // then only repainted.
        if (row >= 0) {
            const QModelIndex index = memo->model()->index(row, 0);
            memo->setCurrentIndex(index);
            memo->scrollTo(index);
        }
        memo->update();
    });
    // Starts with no rows and four columns. It stays hidden until showSourceControls gets
    // TrackerServer, the one source that shows it; memo is hidden for that source.
    sgSessions = new QTableWidget(0, 4, g);
    sgSessions->setObjectName(QStringLiteral("sgSessions"));
    sgSessions->verticalHeader()->hide();
    sgSessions->hide();
    g->layout()->addWidget(sgSessions);
    paGPS_ext = new QFrame(g);
    paGPS_ext->setObjectName(QStringLiteral("paGPS_ext"));
    paGPS_ext->hide();
    g->layout()->addWidget(paGPS_ext);
}

// The page "Карты".
void TForm1::buildMapsPage()
{
    QWidget* maps = MainPager->addPage(QStringLiteral("Карты"), QStringLiteral("pgMaps"));
    QGroupBox* g = MainPager->addGroup(maps, QStringLiteral("Основные инструменты"),
                                       QStringLiteral("tbMapsMain"));
    ribbonGroups_[size_t(RibbonGroup::MapsMain)] = g;
    btAlarm_3 = makeButton(g, "btAlarm_3", QStringLiteral("Тревожные сообщения"), {}, true,
                           QStyle::SP_MessageBoxCritical);
    btSearch = makeButton(g, "btSearch", QStringLiteral("Поиск в интернет"),
                          QStringLiteral("Поиск географических объектов в Интернет"), false,
                          QStyle::SP_FileDialogContentsView);
    // One row per map provider: object name, title and the key in ribbonGroups_. A new provider
    // needs a row here and its own RibbonGroup value.
    const struct {
        const char* name;
        const char* caption;
        RibbonGroup key;
    } providers[] = {
        {"AdvToolBar15", "Google", RibbonGroup::Google},
        {"AdvToolBar6", "Прочие", RibbonGroup::Other},
        {"AdvToolBar14", "Yahoo", RibbonGroup::Yahoo},
        {"AdvToolBar8", "Yandex", RibbonGroup::Yandex},
        {"AdvToolBar7", "WikiMapia", RibbonGroup::Wiki},
        {"AdvToolBar12", "OpenStreetMap", RibbonGroup::Osm},
        {"AdvToolBar9", "Mail", RibbonGroup::Mail},
        {"AdvToolBar11", "Kosmosnimki", RibbonGroup::Kosmosnimki},
        {"AdvToolBar10", "VirtualEarth", RibbonGroup::VirtualEarth},
    };
    for (const auto& p : providers) {
        // The title is read as UTF-8 because one of them is Cyrillic, which fromLatin1 would
        // garble.
        g = MainPager->addGroup(maps, QString::fromUtf8(p.caption), QString::fromLatin1(p.name));
        ribbonGroups_[size_t(p.key)] = g;
        placeholder(g);
    }
}

void TForm1::setObjectPicker(QComboBox* picker)
{
    // The second test matters: passing in the current picker would otherwise end in deleting the
    // very widget that is to be kept.
    if (!picker || picker == cbObjects)
        return;
    QWidget* cell = cbObjects->parentWidget();
    picker->setParent(cell);
    // The new picker takes over the enabled state and at least the old minimum width: with 200 set
    // in buildSelectionGroup, a picker asking for 150 still gets 200.
    picker->setEnabled(cbObjects->isEnabled());
    picker->setMinimumWidth(std::max(picker->minimumWidth(), cbObjects->minimumWidth()));
    // The swap comes before the delete, because the layout finds the cell by the old widget.
    if (cell && cell->layout())
        cell->layout()->replaceWidget(cbObjects, picker);
    // Pointers to the old combo box taken before this call are invalid from here on.
    delete cbObjects;
    cbObjects = picker;
    // Changing a widget's parent hides it, so it has to be shown again.
    picker->show();
}

void TForm1::buildQuickAccess()
{
    auto* bar = new QWidget(MainPager);
    bar->setObjectName(QStringLiteral("quickAccess"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 4, 0);
    row->setSpacing(0);
    // A button with a caption shows only its text, one without shows only its icon. makeButton
    // adds it to the row, which is why the bar's layout is made first.
    auto quick = [&](const char* name, const QString& caption, const QString& hint,
                     QStyle::StandardPixmap icon) {
        QToolButton* b = makeButton(bar, name, caption, hint, false,
                                    caption.isEmpty() ? icon : QStyle::SP_CustomBase);
        b->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly
                                                : Qt::ToolButtonTextOnly);
        // Lifts the 64 pixel minimum that makeButton sets for ribbon buttons.
        b->setMinimumWidth(0);
        return b;
    };
    btLevel = quick("btLevel", QStringLiteral("18"), QStringLiteral("Выбрать масштаб карты"),
                    QStyle::SP_CustomBase);
    btCollaps = quick("btCollaps", QString(), QStringLiteral("Свернуть панель инструментов"),
                      QStyle::SP_TitleBarShadeButton);
    btExpand = quick("btExpand", QString(), QStringLiteral("Развернуть панель инструментов"),
                     QStyle::SP_TitleBarUnshadeButton);
    btInfo = quick("btInfo", QString(), QStringLiteral("Информация о программе"),
                   QStyle::SP_MessageBoxInformation);
    AdvGlowButton43 = quick("AdvGlowButton43", QString(), QStringLiteral("Выход из программы"),
                            QStyle::SP_DialogCloseButton);
    btCollaps->setCheckable(true);
    btExpand->setCheckable(true);
    // The ribbon starts expanded as far as the marks go; setRibbonExpanded sets them again
    // together with the ribbon's state.
    setRibbonButtonsDown(false);
    MainPager->setCornerWidget(bar, Qt::TopRightCorner);

    // A click flips a checkable button by itself, so pressing the one already down would release
    // it. btCollapsClick then does nothing, but btCollapsMouseUp still presses the button down
    // again.
    connect(btCollaps, &QToolButton::clicked, this, [this] {
        btCollapsClick();
        btCollapsMouseUp();
    });
    connect(btExpand, &QToolButton::clicked, this, [this] {
        btExpandClick();
        btExpandMouseUp();
    });
    connect(btInfo, &QToolButton::clicked, this, &TForm1::PrMenuMenuItems2Click);
    connect(AdvGlowButton43, &QToolButton::clicked, this, &TForm1::PrMenuMenuItems3Click);
}

void TForm1::buildMenu()
{
    btMenu = new QToolButton(MainPager);
    btMenu->setObjectName(QStringLiteral("btMenu"));
    btMenu->setText(QString::fromLatin1(kProgramTitle));
    btMenu->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    btMenu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A press opens the menu at once, so the button needs no click handler.
    btMenu->setPopupMode(QToolButton::InstantPopup);
    btMenu->setAutoRaise(true);

    // The button is made the menu's parent because setMenu alone does not take ownership.
    PrMenu = new QMenu(btMenu);
    PrMenu->setObjectName(QStringLiteral("PrMenu"));
    QMenu* options = PrMenu->addMenu(QStringLiteral("Настройки"));
    options->setObjectName(QStringLiteral("PrMenuMenuItems0"));
    Action1 = options->addAction(QStringLiteral("Настройки программы"));
    Action1->setObjectName(QStringLiteral("Action1"));
    connect(Action1, &QAction::triggered, this, &TForm1::PrMenuMenuItems0Click);
    options->addSeparator();
    const char* pages[] = {"Спутниковые снимки, карты", "Прочие", "Локальная база",
                           "Фильтры", "Источники спутниковых данных", "Графика"};
    // The tag is both the position in pages and the tab index passed to the options dialog, so the
    // order of the captions must follow that dialog's tabs. The bound 6 has to change with the
    // array.
    for (int tag = 0; tag < 6; ++tag) {
        QAction* a = options->addAction(QString::fromUtf8(pages[tag]));
        a->setObjectName(QStringLiteral("PrMenuMenuItems0SubItems%1").arg(tag));
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, tag] { PrMenuMenuItems0SubItems0Click(tag); });
    }
    QAction* admin = PrMenu->addAction(QStringLiteral("Администрирование"));
    admin->setObjectName(QStringLiteral("PrMenuMenuItems1"));
    connect(admin, &QAction::triggered, this, &TForm1::PrMenuMenuItems1Click);
    QAction* about = PrMenu->addAction(QStringLiteral("Информация о программе"));
    about->setObjectName(QStringLiteral("PrMenuMenuItems2"));
    connect(about, &QAction::triggered, this, &TForm1::PrMenuMenuItems2Click);
    PrMenu->addSeparator();
    QAction* quit = PrMenu->addAction(QStringLiteral("Выход из программы"));
    quit->setObjectName(QStringLiteral("PrMenuMenuItems3"));
    connect(quit, &QAction::triggered, this, &TForm1::PrMenuMenuItems3Click);

    btMenu->setMenu(PrMenu);
    MainPager->setCornerWidget(btMenu, Qt::TopLeftCorner);
}

void TForm1::setRibbonButtonsDown(bool collapsed)
{
    // Exactly one of the two ends up down. The blockers keep toggled from going out while the
    // marks are set.
    const QSignalBlocker b1(btCollaps);
    const QSignalBlocker b2(btExpand);
    btCollaps->setChecked(collapsed);
    btExpand->setChecked(!collapsed);
}

void TForm1::btCollapsClick()
{
    // Already collapsed: no redraw and no save.
    if (MainPager->isCollapsed())
        return;
    // The map's image is cleared before the ribbon changes height and refreshed afterwards, when
    // the map area has its new size.
    app_.seams.map.clear_image();
    MainPager->setCollapsed(true);
    app_.seams.map.refresh_screen();
    // Set before save_params, so that the save can pick up the new value.
    app_.settings.toolbarExpanded = false;
    app_.seams.shell.save_params();
}

void TForm1::btExpandClick()
{
    if (!MainPager->isCollapsed())
        return;
    app_.seams.map.clear_image();
    MainPager->setCollapsed(false);
    app_.seams.map.refresh_screen();
    app_.settings.toolbarExpanded = true;
    app_.seams.shell.save_params();
}

void TForm1::btCollapsMouseUp()
{
    // A call that arrives while the marks are being set, from either button, leaves them alone.
    if (ribbonToggleBusy)
        return;
    ribbonToggleBusy = true;
    setRibbonButtonsDown(true);
    ribbonToggleBusy = false;
}

void TForm1::btExpandMouseUp()
{
    if (ribbonToggleBusy)
        return;
    ribbonToggleBusy = true;
    setRibbonButtonsDown(false);
    ribbonToggleBusy = false;
}

void TForm1::MainPagerChange(int)
{
    try {
        // A page may be switched before buildFloatingPanels has made these panels, hence the null
        // test. The other floating panels stay as they are.
        for (QFrame* p : {paGoogle, paOther, paYandex, paWiki})
            if (p)
                p->hide();
    } catch (...) {
        // Failures while hiding the layer panels are dropped.
    }
}

void TForm1::PrMenuMenuItems0Click()
{
    // The right is checked first, so a refused user sees no dialog and FormShow is not called.
    if (app_.seams.shell.rightDenied(RightOptions))
        return;
    if (auto* options = app_.forms.fmOptions.data()) {
        // exec returns once the dialog is closed; FormShow then runs whether the changes were
        // accepted or not.
        options->exec();
        app_.seams.shell.FormShow(false);
    }
}

void TForm1::PrMenuMenuItems0SubItems0Click(int tag)
{
    // The tab has to be chosen before the dialog opens, since exec blocks until it closes. The
    // right is checked only in the call below; on a refusal the tab is switched but nothing is
    // shown.
    if (auto* options = app_.forms.fmOptions.data())
        if (options->pgr)
            options->pgr->setCurrentIndex(tag);
    PrMenuMenuItems0Click();
}

void TForm1::PrMenuMenuItems1Click()
{
    if (app_.seams.shell.rightDenied(RightAdmin))
        return;
    if (auto* admin = app_.forms.fmAdmin.data())
        admin->exec();
}

void TForm1::PrMenuMenuItems2Click()
{
    if (auto* about = app_.forms.fmAbout.data())
        about->exec();
}

void TForm1::PrMenuMenuItems3Click()
{
    // Goes through the window's close event, which can still refuse, instead of ending the
    // application directly.
    close();
}

void TForm1::AdvGlowButton56Click()
{
    // paErrors is made in buildFloatingPanels, which must have run before this button can be used.
    paErrors->showPanel();
}

}  // namespace corvane

namespace corvane {

QTabWidget* TForm1::ribbon() const { return MainPager; }

QFrame* TForm1::layerOptionPanel(LayerOptionPanel panel) const
{
    switch (panel) {
    case LayerOptionPanel::Google: return paGoogle;
    case LayerOptionPanel::Other: return paOther;
    case LayerOptionPanel::Yandex: return paYandex;
    case LayerOptionPanel::Wiki: return paWiki;
    }
    // Reached only by a value outside the listed panels; without a default case, compilers can
    // warn when a new enumerator is not handled.
    return nullptr;
}

}  // namespace corvane
