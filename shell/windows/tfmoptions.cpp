#include "shell/windows/tfmoptions.h"

#include "shell/tcp_note.h"

#include "shell/app.h"
#include "shell/drawing.h"
#include "shell/language.h"
#include "shell/object_dialogs_source.h"
#include "shell/options_sources.h"
#include "shell/windows/tfmchangepassword.h"
#include "shell/windows/tfmselectpath.h"
#include "shell/windows/tform1.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace corvane {
namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// A picture that answers a click (the colour swatches).
class ClickImage : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && onClick)
            onClick();
        QLabel::mousePressEvent(event);
    }
};

// Builds the rows of one page: each control gets its objectName, its range
// from the settings table and a caption label remembered beside it.
class PageBuilder {
public:
    PageBuilder(QWidget* parent, QFormLayout* form, QHash<QWidget*, QLabel*>& labels)
        : parent_(parent), form_(form), labels_(labels)
    {
    }

    QCheckBox* check(const char* name, const char* caption)
    {
        auto* box = new QCheckBox(u8(caption), parent_);
        box->setObjectName(QString::fromLatin1(name));
        form_->addRow(box);
        return box;
    }

    QLineEdit* edit(const char* name, const char* caption, bool password = false)
    {
        auto* e = new QLineEdit(parent_);
        e->setObjectName(QString::fromLatin1(name));
        if (password)
            e->setEchoMode(QLineEdit::Password);
        addRow(caption, e);
        return e;
    }

    QSpinBox* spin(const char* name, const char* caption)
    {
        auto* s = new QSpinBox(parent_);
        s->setObjectName(QString::fromLatin1(name));
        if (const OptionControl* c = optionControl(s->objectName()))
            s->setRange(c->minimum, c->maximum);
        addRow(caption, s);
        return s;
    }

    QComboBox* combo(const char* name, const char* caption, const QStringList& items)
    {
        auto* c = new QComboBox(parent_);
        c->setObjectName(QString::fromLatin1(name));
        c->addItems(items);
        addRow(caption, c);
        return c;
    }

    QPushButton* button(const char* name, const char* caption)
    {
        auto* b = new QPushButton(u8(caption), parent_);
        b->setObjectName(QString::fromLatin1(name));
        form_->addRow(b);
        return b;
    }

    QLabel* heading(const char* name, const char* caption)
    {
        auto* l = new QLabel(u8(caption), parent_);
        l->setObjectName(QString::fromLatin1(name));
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        form_->addRow(l);
        return l;
    }

    void addRow(const char* caption, QWidget* field)
    {
        auto* label = new QLabel(u8(caption), parent_);
        label->setBuddy(field);
        labels_.insert(field, label);
        form_->addRow(label, field);
    }

    QWidget* parent() const { return parent_; }
    QFormLayout* form() const { return form_; }

private:
    QWidget* parent_;
    QFormLayout* form_;
    QHash<QWidget*, QLabel*>& labels_;
};

// A page that scrolls when the dialog is small; returns the form to fill.
QFormLayout* scrollingForm(QWidget* page, QWidget** content)
{
    auto* outer = new QVBoxLayout(page);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(scroll);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    *content = inner;
    return new QFormLayout(inner);
}

QPushButton* applyButton(QWidget* page, const char* name)
{
    auto* b = new QPushButton(u8("Применить"), page);
    b->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(b);
    static_cast<QBoxLayout*>(page->layout())->addLayout(row);
    return b;
}

QIcon penStyleIcon(Qt::PenStyle style, int width)
{
    QPixmap pm(48, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, width, style));
    p.drawLine(2, 6, 46, 6);
    return QIcon(pm);
}

}  // namespace

TfmOptions::TfmOptions(QWidget* parent) : QDialog(parent)
{
    if (auto* main = qobject_cast<TForm1*>(parent))
        app_ = &main->app();
    build();
}

TfmOptions::TfmOptions(App& app, QWidget* parent) : QDialog(parent), app_(&app)
{
    build();
}

TfmOptions::~TfmOptions() = default;

void TfmOptions::build()
{
    setObjectName(QStringLiteral("fmOptions"));
    setWindowTitle(QStringLiteral("Настройки программы"));

    pgr = new QTabWidget(this);
    pgr->setObjectName(QStringLiteral("pgr"));
    const char* pages[] = {"Спутник.снимки, карты", "Прочие", "Локальная база",
                           "Фильтры", "Источники спутниковых данных", "Графика"};
    std::vector<QWidget*> made;
    for (const char* caption : pages) {
        auto* page = new QWidget(pgr);
        pgr->addTab(page, QString::fromUtf8(caption));
        made.push_back(page);
    }
    buildTilesPage(made[0]);
    buildOtherPage(made[1]);
    buildLocalBasePage(made[2]);
    buildFiltersPage(made[3]);
    buildSourcesPage(made[4]);
    buildGraphicsPage(made[5]);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgr);
    resize(640, 560);

    for (QPushButton* b : {btAppGoogle, btAppOther, btApplyRMySQL, TeButton3, btApply, TeButton1})
        connect(b, &QPushButton::clicked, this, [this] { btAppGoogleClick(); });

    pickColor = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, this);
        if (!c.isValid())
            return std::nullopt;
        return c;
    };
    pickFolder = [this](const QString& initial) -> std::optional<QString> {
        TfmSelectPath dialog(this);
        dialog.setPath(initial);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.path();
    };

    if (app_) {
        applier_ = std::make_unique<OptionsApply>(app_->settings, app_->session, app_->balloon,
                                                  [a = app_](const QString& line) { a->Memo_Lines_Add(line); });
        wireApp();
        restoreFromSettings();
    }
    refreshDependents();
}

void TfmOptions::buildTilesPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* top = new QFormLayout;
    layout->addLayout(top);
    PageBuilder b(page, top, labels_);
    b.check("chAutoLoad", "Автоматически загружать недостающие тайлы");
    b.check("chFolderGoogle", "Загружать тайлы из Интернета");
    b.check("chFolderNET", "Брать тайлы из папки");
    edCache = new QLineEdit(page);
    edCache->setObjectName(QStringLiteral("edCache"));
    auto* browse = new QToolButton(page);
    browse->setObjectName(QStringLiteral("btBrowse"));
    browse->setText(QStringLiteral("..."));
    auto* cacheRow = new QHBoxLayout;
    cacheRow->addWidget(edCache);
    cacheRow->addWidget(browse);
    auto* cacheLabel = new QLabel(u8("Папка тайлов:"), page);
    cacheLabel->setBuddy(edCache);
    labels_.insert(edCache, cacheLabel);
    top->addRow(cacheLabel, cacheRow);
    b.check("chAnonim", "Использовать анонимайзер");
    b.edit("edAnonim", "Анонимайзер:");

    auto* sub = new QTabWidget(page);
    sub->setObjectName(QStringLiteral("pgrMaps"));
    layout->addWidget(sub);
    const auto subPage = [&](const char* caption) {
        auto* p = new QWidget(sub);
        sub->addTab(p, u8(caption));
        return PageBuilder(p, new QFormLayout(p), labels_);
    };
    PageBuilder g = subPage("Google");
    g.edit("edSatellite", "Спутник:");
    g.edit("edHybrid", "Гибрид:");
    g.edit("edMap", "Карта:");
    g.edit("edRelief", "Рельеф:");
    g.edit("edWiki", "Википедия:");
    g.edit("edPhoto", "Фотографии:");
    g.edit("edPano", "Панорамы:");
    g.check("chMirror", "Использовать зеркала серверов");
    PageBuilder y = subPage("Yandex");
    y.edit("edYandex1", "Спутник:");
    y.edit("edYandex2", "Гибрид:");
    y.edit("edYandex3", "Карта:");
    y.edit("edYandex4", "Народная карта:");
    y.edit("edYandex5", "Народный гибрид:");
    y.edit("edYandex6", "Объекты народной карты:");
    y.check("chMirrorYandex", "Использовать зеркала серверов");
    PageBuilder yh = subPage("Yahoo");
    yh.edit("edYahoo1", "Спутник:");
    yh.edit("edYahoo2", "Гибрид:");
    yh.edit("edYahoo3", "Карта:");
    PageBuilder ks = subPage("Kosmosnimki");
    ks.edit("edKs1", "Спутник:");
    ks.edit("edKs2", "Карта:");
    PageBuilder ve = subPage("Virtual Earth");
    ve.edit("edVE1", "Спутник:");
    ve.edit("edVE2", "Карта:");
    PageBuilder ma = subPage("MailRu");
    ma.edit("edMa1", "Спутник:");
    ma.edit("edMa2", "Карта:");
    PageBuilder o = subPage("Прочие");
    o.edit("edGurtam", "Gurtam:");
    o.edit("edeAtlas", "eAtlas:");
    o.edit("edIngit", "Навител:");
    o.edit("edMM", "Multimap:");
    o.edit("edRelFree", "Рельеф:");
    o.edit("edWiki1", "Wikimapia, карта:");
    o.edit("edWiki2", "Wikimapia, гибрид:");
    o.edit("edWiki3", "Wikimapia, объекты:");
    o.edit("edTele", "TeleAtlas:");
    PageBuilder osm = subPage("OSM");
    osm.edit("edOSM", "MapSurfer:");
    osm.edit("edOSM2", "Велокарта:");
    osm.edit("edOSM3", "Mapnik:");

    btAppGoogle = applyButton(page, "btAppGoogle");

    connect(control<QCheckBox>("chAnonim"), &QCheckBox::toggled, this, [this] { chAnonimClick(); });
    connect(control<QCheckBox>("chFolderNET"), &QCheckBox::toggled, this, [this] { chFolderNETClick(); });
    connect(browse, &QToolButton::clicked, this, [this] { btBrowseClick(); });
}

void TfmOptions::buildOtherPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    QWidget* content = nullptr;
    {
        auto* scrollHost = new QWidget(page);
        layout->addWidget(scrollHost);
        QFormLayout* form = scrollingForm(scrollHost, &content);
        PageBuilder b(content, form, labels_);
        b.check("chAnimation", "Использовать анимацию при перемещении по карте");
        b.check("chCacheCard", "Кэширование растра карты");
        b.check("chPlayer", "Показывать панель проигрывателя трека");
        b.check("chScroll", "Отобразить кнопки скроллинга карты");
        b.check("chAnimCar", "Анимация значка объекта");
        b.check("chDopInfo", "Отображать дополнительную информацию о масштабе");
        b.check("chUpdates", "Проверять обновления при запуске");
        b.check("chUseAlert", "Использовать тревожные функции");
        auto* alarms = new QGroupBox(u8("Квитированные тревоги"), content);
        alarms->setObjectName(QStringLiteral("grAlert"));
        auto* alarmsForm = new QFormLayout(alarms);
        PageBuilder ab(alarms, alarmsForm, labels_);
        ab.spin("spLastHours", "Показывать за последние, часов:");
        form->addRow(alarms);
        b.check("chLog", "Всегда вести окно загрузчика сообщений");
        b.check("chUseHalvorn", "Выполнять совместную работу с охранной программой Halvorn");
        b.check("chAutoDel", "Удалять сообщения с неверным временем");
        b.check("chAnimBookm", "Анимация закладок");
        b.spin("spCntMes", "Наибольшее число сообщений в выборке:");
        b.check("chScrollHint", "Автоматический скроллинг сообщений во всплывающих подсказках (хинтах)");
        b.spin("spSutki", "Все ТС: данные за последние, суток:");
        cbLanguage = b.combo("cbLanguage", "Язык:", languageItems());
        // The combo shows the language in use, whoever switches it.
        connect(&Language::instance(), &Language::languageChanged, this, &TfmOptions::showLanguage);
        b.check("chLoadDataA5", "Загружать данные неактивных объектов");
        chBlocks = b.check("chBlocks", "Отобразить имена блоков");
    }
    btAppOther = applyButton(page, "btAppOther");

    connect(control<QCheckBox>("chUseAlert"), &QCheckBox::toggled, this, [this] { chUseAlertClick(); });
    connect(chBlocks, &QCheckBox::clicked, this, [this] { chBlocksClick(); });
}

void TfmOptions::buildLocalBasePage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    PageBuilder b(page, form, labels_);
    chEmbedMysql = b.check("chEmbedMysql", "Использовать встроенный сервер MySQL");
    b.edit("edHost_Name", "Сервер:");
    b.edit("edHost_User", "Пользователь:");
    b.edit("edHost_Password", "Пароль:", true);
    QLineEdit* port = b.edit("edHost_Port", "Порт:");
    // Beside the port, as in the connection dialog: "localhost" with a port
    // is reached over TCP.
    lbTcpNote = new QLabel(tcpNoteText(), page);
    lbTcpNote->setObjectName(QStringLiteral("lbTcpNote"));
    lbTcpNote->setToolTip(tcpNoteToolTip());
    lbTcpNote->hide();
    form->addRow(static_cast<QWidget*>(nullptr), lbTcpNote);
    connect(control<QLineEdit>("edHost_Name"), &QLineEdit::textChanged, this, [this] { refreshTcpNote(); });
    connect(port, &QLineEdit::textChanged, this, [this] { refreshTcpNote(); });
    connect(chEmbedMysql, &QCheckBox::toggled, this, [this] { refreshTcpNote(); });
    cbBase_name = b.combo("cbBase_name", "База данных:", {});
    cbBase_name->setEditable(true);

    auto* bases = new QGridLayout;
    const auto baseButton = [&](const char* name, const char* caption, int row, int col) {
        auto* bt = new QPushButton(u8(caption), page);
        bt->setObjectName(QString::fromLatin1(name));
        bt->setEnabled(false);
        bases->addWidget(bt, row, col);
        return bt;
    };
    btCreateBase = baseButton("btCreateBase", "Создать новую базу", 0, 0);
    btCopyBase = baseButton("btCopyBase", "Копировать базу в файл SQL", 0, 1);
    TeButton4 = baseButton("TeButton4", "Удалить существующую базу", 1, 0);
    btRestoreBase = baseButton("btRestoreBase", "Восстановить базу из файла SQL", 1, 1);
    chArch = new QCheckBox(u8("Архивировать базу при копировании"), page);
    chArch->setObjectName(QStringLiteral("chArch"));
    chArch->setChecked(true);
    bases->addWidget(chArch, 2, 0, 1, 2);
    layout->addLayout(bases);
    panel = new QFrame(page);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFixedSize(256, 66);
    auto* panelLayout = new QVBoxLayout(panel);
    lb = new QLabel(panel);
    lb->setObjectName(QStringLiteral("lb"));
    lab2 = new QLabel(u8("Запись: -/-"), panel);
    lab2->setObjectName(QStringLiteral("lab2"));
    pbar1 = new QProgressBar(panel);
    pbar1->setObjectName(QStringLiteral("pbar1"));
    pbar2 = new QProgressBar(panel);
    pbar2->setObjectName(QStringLiteral("pbar2"));
    pbar2->hide();
    panelLayout->addWidget(lb);
    panelLayout->addWidget(pbar1);
    panelLayout->addWidget(lab2);
    panelLayout->addWidget(pbar2);
    lab2->hide();
    panel->hide();
    layout->addWidget(panel, 0, Qt::AlignHCenter);
    connect(btCreateBase, &QPushButton::clicked, this, [this] {
        if (baseTools_)
            baseTools_->btCreateBaseClick();
    });
    connect(btCopyBase, &QPushButton::clicked, this, [this] {
        if (baseTools_)
            baseTools_->btCopyBaseClick();
    });
    connect(btRestoreBase, &QPushButton::clicked, this, [this] {
        if (baseTools_)
            baseTools_->btRestoreBaseClick();
    });
    connect(TeButton4, &QPushButton::clicked, this, [this] {
        if (baseTools_)
            baseTools_->TeButton4Click();
    });

    auto* old = new QGroupBox(u8("Архивировать старые данные"), page);
    old->setObjectName(QStringLiteral("grOld"));
    old->setCheckable(true);
    auto* oldLayout = new QVBoxLayout(old);
    auto* oldForm = new QFormLayout;
    oldLayout->addLayout(oldForm);
    PageBuilder ob(old, oldForm, labels_);
    ob.spin("spOld", "Хранить данные, дней:");
    chSQL = new QCheckBox(u8("Показать как SQL-файл"), old);
    chSQL->setObjectName(QStringLiteral("chSQL"));
    lbOld = new QTreeWidget(old);
    lbOld->setObjectName(QStringLiteral("lbOld"));
    lbOld->setHeaderLabels({u8("Файл"), u8("Время создания"), u8("Размер")});
    lbOld->setRootIsDecorated(false);
    lbOld->setSelectionBehavior(QAbstractItemView::SelectRows);
    lbOld->header()->setSectionsClickable(true);
    oldLayout->addWidget(lbOld);
    auto* archiveButtons = new QHBoxLayout;
    const auto archiveButton = [&](const char* name, const char* caption) {
        auto* bt = new QPushButton(u8(caption), old);
        bt->setObjectName(QString::fromLatin1(name));
        archiveButtons->addWidget(bt);
        return bt;
    };
    btArchOld = archiveButton("btArchOld", "Архивировать данные");
    btDeleteOld = archiveButton("btDeleteOld", "Удалить архивы");
    btRestoreOld = archiveButton("btRestoreOld", "Восстановить данные");
    oldLayout->addLayout(archiveButtons);
    auto* oldButtons = new QHBoxLayout;
    const char* names[] = {"TeButton2", "TeButton5", "TeButton6"};
    const char* captions[] = {"Выделить все", "Снять выделение", "Инвертировать"};
    for (int tag = 0; tag < 3; ++tag) {
        auto* bt = new QPushButton(u8(captions[tag]), old);
        bt->setObjectName(QString::fromLatin1(names[tag]));
        bt->setProperty("tag", tag);
        connect(bt, &QPushButton::clicked, this, [this, tag] { TeButton2Click(tag); });
        oldButtons->addWidget(bt);
    }
    btView = new QPushButton(u8("Просмотреть файл"), old);
    btView->setObjectName(QStringLiteral("btView"));
    oldButtons->addWidget(btView);
    oldLayout->addLayout(oldButtons);
    oldLayout->addWidget(chSQL);
    const auto archiveWork = [this](void (OptionsArchives::*work)()) {
        return [this, work] {
            if (archiveTools_)
                (archiveTools_->*work)();
        };
    };
    connect(btArchOld, &QPushButton::clicked, this, archiveWork(&OptionsArchives::btArchOldClick));
    connect(btDeleteOld, &QPushButton::clicked, this, archiveWork(&OptionsArchives::btDeleteOldClick));
    connect(btRestoreOld, &QPushButton::clicked, this, archiveWork(&OptionsArchives::btRestoreOldClick));
    connect(btView, &QPushButton::clicked, this, archiveWork(&OptionsArchives::btViewClick));
    connect(lbOld, &QTreeWidget::itemDoubleClicked, this, archiveWork(&OptionsArchives::btViewClick));
    layout->addWidget(old);
    btApplyRMySQL = applyButton(page, "btApplyRMySQL");

    connect(chEmbedMysql, &QCheckBox::toggled, this, [this] { chEmbedMysqlClick(); });
    connect(lbOld->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { lbOldColumnClick(column); });
}

void TfmOptions::buildFiltersPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* top = new QFormLayout;
    layout->addLayout(top);
    PageBuilder(page, top, labels_).check("chBlockFilters", "Заблокировать изменение фильтров");
    auto* presets = new QTabWidget(page);
    presets->setObjectName(QStringLiteral("pgrFilters"));
    layout->addWidget(presets);
    for (int n = 1; n <= 3; ++n) {
        auto* p = new QWidget(presets);
        presets->addTab(p, QStringLiteral("Фильтр %1").arg(n));
        auto* form = new QFormLayout(p);
        PageBuilder b(p, form, labels_);
        const auto nmBytes = [n](const char* base) { return QByteArray(base) + QByteArray::number(n); };
        std::vector<QByteArray> keep;
        const auto nm = [&](const char* base) { keep.push_back(nmBytes(base)); return keep.back().constData(); };
        b.check(nm("chFltParking"), "Удалять повторяющиеся стоянки");
        b.check(nm("chFalseCrd"), "Фильтровать ложные скачки координат");
        b.check(nm("chFltNotStarter"), "Скачки при любом состоянии зажигания");
        b.check(nm("chFltSat"), "Учитывать число спутников");
        auto* sat = new QGroupBox(u8("Спутники"), p);
        sat->setObjectName(QString::fromLatin1(nm("grSat")));
        PageBuilder sb(sat, new QFormLayout(sat), labels_);
        sb.spin(nm("spMinSatellite"), "Скачок при числе спутников меньше:");
        sb.spin(nm("spBadSatellite"), "Наименьшее число спутников:");
        form->addRow(sat);
        b.check(nm("chFilterRepet"), "Удалять повторы при нулевой скорости");
        b.check(nm("chFltStarter"), "Удалять повторы при выключенном зажигании");
        b.check(nm("chFilterZeroSpeed"), "Нулевая скорость при любом состоянии зажигания");
        b.check(nm("chFltFuelTime"), "Фильтр разрывов данных топлива");
        b.check(nm("chFltRadius"), "Фильтр по радиусу");
        b.spin(nm("spFltLenRadius"), "Радиус, м:");
        b.check(nm("chFltSpeed"), "Ограничение скорости");
        b.spin(nm("spFltSpeed"), "Наибольшая скорость:");
        b.check(nm("chFltHeight"), "Ограничение высоты");
        b.spin(nm("spFltHeightMin"), "Наименьшая высота, м:");
        b.spin(nm("spFltHeightMax"), "Наибольшая высота, м:");
        connect(control<QCheckBox>(nm("chFalseCrd")), &QCheckBox::toggled, this,
                [this, n] { chFalseCrdClick(n); });
        connect(control<QCheckBox>(nm("chFltSat")), &QCheckBox::toggled, this,
                [this, n] { chFltSatClick(n); });
    }
    TeButton3 = applyButton(page, "TeButton3");
}

void TfmOptions::buildSourcesPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* host = new QWidget(page);
    layout->addWidget(host);
    QWidget* content = nullptr;
    QFormLayout* form = scrollingForm(host, &content);
    PageBuilder b(content, form, labels_);

    cbSourceData = b.combo("cbSourceData", "Источник данных:", sourceDataItems());
    b.heading("lbServer", "Удаленная база данных MySQL");
    b.edit("edRHost", "Сервер:");
    b.edit("edRPort", "Порт:");
    b.edit("edRUser", "Пользователь:");
    b.edit("edRPassword", "Пароль:", true);
    b.edit("edRdatabase", "База данных:");
    b.heading("lbRemote", "Удаленный сервис");
    b.edit("edRemoteHost", "Адрес сервиса:");
    b.edit("edRemotePort", "Порт сервиса:");
    edALogin = b.edit("edALogin", "Логин:");
    edAPassword = b.edit("edAPassword", "Пароль:", true);
    chCab = b.check("chCab", "Личный кабинет");
    btChange = b.button("btChange", "Сменить логин и пароль");
    btDemo = b.button("btDemo", "Вставить параметры авторизации демо-группы");
    blClean = b.button("blClean", "Очистить данные на сервисе");

    edCount = new QLineEdit(content);
    edCount->setObjectName(QStringLiteral("edCount"));
    auto* countLabel = new QLabel(u8("Счетчик записей:"), content);
    countLabel->setObjectName(QStringLiteral("lbCount"));
    labels_.insert(edCount, countLabel);
    form->addRow(countLabel, edCount);
    btCount = b.button("btCount", "Изменить счетчик");

    b.edit("edPassword_hard", "Пароль приборов:", true);
    b.check("chIgnore", "Не проверять пароль приборов");
    b.spin("spTimeOut", "Период автотрекинга, секунд:");
    b.spin("spCOM", "COM-порт:");
    cbComSpeed = b.combo("cbComSpeed", "Скорость порта:", comSpeedItems());
    b.spin("spPeriod", "Период опроса, секунд:");
    b.edit("edPortTCP", "Порт сервера сообщений:");
    b.edit("edTCPIDGR", "Группа приборов:");
    b.check("chPingHost", "Проверять доступность сервиса перед подключением");
    b.check("chBad", "Медленное соединение");
    auto* bad = new QGroupBox(u8("Медленное соединение"), content);
    bad->setObjectName(QStringLiteral("grBad"));
    auto* badRow = new QHBoxLayout(bad);
    auto* badLabel = new QLabel(u8("Пакетов за запрос:"), bad);
    auto* spBad = new QSpinBox(bad);
    spBad->setObjectName(QStringLiteral("spBad"));
    if (const OptionControl* c = optionControl(QStringLiteral("spBad")))
        spBad->setRange(c->minimum, c->maximum);
    auto* badUnit = new QLabel(u8("шт."), bad);
    badUnit->setObjectName(QStringLiteral("lbBadUnit"));
    badLabel->setBuddy(spBad);
    labels_.insert(spBad, badLabel);
    badRow->addWidget(badLabel);
    badRow->addWidget(spBad);
    badRow->addWidget(badUnit);
    badRow->addStretch();
    form->addRow(bad);

    auto* proxy = new QGroupBox(u8("Прокси-сервер"), content);
    proxy->setObjectName(QStringLiteral("grProxy"));
    proxy->setCheckable(true);
    PageBuilder pb(proxy, new QFormLayout(proxy), labels_);
    pb.edit("edProxyHost", "Адрес:");
    pb.edit("edProxyPort", "Порт:");
    pb.combo("cbSocksType", "Тип:", socksTypeItems());
    form->addRow(proxy);
    auto* proxy2 = new QGroupBox(u8("Авторизация на прокси-сервере"), content);
    proxy2->setObjectName(QStringLiteral("grProxy2"));
    PageBuilder pb2(proxy2, new QFormLayout(proxy2), labels_);
    pb2.check("chProxyAut", "Прокси-сервер требует авторизации");
    pb2.edit("edProxyUser", "Пользователь:");
    pb2.edit("edProxyPassword", "Пароль:", true);
    form->addRow(proxy2);
    b.check("chCompress", "Сжимать данные при передаче");

    btApply = applyButton(page, "btApply");

    connect(cbSourceData, &QComboBox::currentIndexChanged, this, [this] { refresh_src(); });
    connect(chCab, &QCheckBox::toggled, this, [this] { chCabClick(); });
    connect(btDemo, &QPushButton::clicked, this, [this] { btDemoClick(); });
    connect(btChange, &QPushButton::clicked, this, [this] { btChangeClick(); });
    connect(blClean, &QPushButton::clicked, this, [this] { blCleanClick(); });
    connect(btCount, &QPushButton::clicked, this, [this] { btCountClick(); });
    btChange->setToolTip(u8("Сменить пароль и логин авторизации и пароль прибора на удаленном сервере"));
    blClean->setToolTip(u8("Очистить все записи в удаленной базе"));
    btCount->setToolTip(u8("Применить"));
    connect(control<QCheckBox>("chBad"), &QCheckBox::toggled, this, [this] { chBadClick(); });
    connect(proxy, &QGroupBox::toggled, this, [this] { grProxyClick(); });
    connect(control<QCheckBox>("chProxyAut"), &QCheckBox::toggled, this, [this] { chProxyAutClick(); });
}

void TfmOptions::buildGraphicsPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    PageBuilder b(page, form, labels_);
    auto* style = b.combo("cbCenterStyle", "Стиль линии:", {});
    const Qt::PenStyle styles[kCenterStyleCount] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                                    Qt::DashDotLine, Qt::DashDotDotLine};
    const char* styleNames[kCenterStyleCount] = {"Сплошная", "Штрих", "Пунктир", "Штрих-пунктир",
                                                 "Штрих-пунктир-пунктир"};
    for (int i = 0; i < kCenterStyleCount; ++i)
        style->addItem(penStyleIcon(styles[i], 1), u8(styleNames[i]));
    auto* width = b.combo("cbCenterWidth", "Толщина линии:", {});
    for (int i = 0; i < kCenterWidthCount; ++i)
        width->addItem(penStyleIcon(Qt::SolidLine, i + 1), QString::number(i + 1));
    b.combo("cbCenterAlpha", "Прозрачность:", centerAlphaItems());
    const auto swatch = [&](const char* name, const char* caption) {
        auto* im = new ClickImage(page);
        im->setObjectName(QString::fromLatin1(name));
        im->setFixedSize(48, 20);
        im->setFrameShape(QFrame::Box);
        im->setCursor(Qt::PointingHandCursor);
        b.addRow(caption, im);
        return im;
    };
    auto* paint = swatch("imCenterPaint", "Цвет заливки:");
    auto* border = swatch("imCenterBorder", "Цвет контура:");
    paint->onClick = [this] { imCenterPaintClick(); };
    border->onClick = [this] { imCenterBorderClick(); };
    imCenterPaint = paint;
    imCenterBorder = border;
    layout->addStretch();
    TeButton1 = applyButton(page, "TeButton1");
}

namespace {

// What Apply asks of the shell, over the App and its main window.
class AppOptionsShell : public OptionsShell {
public:
    AppOptionsShell(App& app, TfmOptions& dialog) : app_(app), dialog_(dialog) {}

    void save_params() override { app_.seams.shell.save_params(); }
    void timers_off() override { app_.pollingTimers.stopAll(); }
    void setlanguage(int language) override
    {
        Language::instance().setlanguage(language);
        Language::instance().refresh_sgs();
    }
    void refresh_filters() override { app_.seams.monitor.refresh_filters(); }
    void clear_image() override { app_.seams.map.clear_image(); }
    void alarmsSwitched(bool on) override
    {
        if (auto* f = app_.forms.Form1.data())
            f->enableAlarms(on);
    }
    void player(bool shown) override
    {
        if (auto* f = app_.forms.Form1.data())
            f->showPlayerBar(shown);
    }

    void fellBack(const QList<OptionFieldError>& fields) override { dialog_.markFellBack(fields); }

private:
    App& app_;
    TfmOptions& dialog_;
};

}  // namespace

void TfmOptions::setBaseTools(OptionsBases* tools)
{
    baseTools_ = tools;
    for (QPushButton* b : {btCreateBase, btCopyBase, btRestoreBase, TeButton4})
        b->setEnabled(tools != nullptr);
}

void TfmOptions::setServiceTools(OptionsService* tools) { serviceTools_ = tools; }

void TfmOptions::setServiceButtons(bool enabled)
{
    // Disabled for the exchange, then back as the source table left them.
    static const char* const kEnabledBefore = "enabledBeforeExchange";
    for (QPushButton* b : {btChange, blClean, btCount, btDemo}) {
        if (!enabled) {
            b->setProperty(kEnabledBefore, b->isEnabled());
            b->setEnabled(false);
        } else {
            b->setEnabled(b->property(kEnabledBefore).toBool());
        }
    }
}

void TfmOptions::blCleanClick()
{
    if (!serviceTools_)
        return;
    setServiceButtons(false);
    serviceTools_->blCleanClick();
    setServiceButtons(true);
}

void TfmOptions::btChangeClick()
{
    if (!serviceTools_ || !serviceTools_->changeAllowed())
        return;
    std::optional<CredentialChange> change;
    if (askCredentials) {
        change = askCredentials();
    } else {
        // The program's window (translated with the others), else one of our own.
        TfmChangePassword* shown = app_ ? app_->window<TfmChangePassword>(u"fmChangePassword") : nullptr;
        std::unique_ptr<TfmChangePassword> own;
        if (!shown) {
            own = std::make_unique<TfmChangePassword>(app_ ? &app_->settings : nullptr, this);
            shown = own.get();
        }
        TfmChangePassword& dialog = *shown;
        if (dialog.exec() == QDialog::Accepted) {
            CredentialChange c;
            c.oldPassword = dialog.edOldPassword->text();
            c.oldDevicePassword = dialog.edOldHPass->text();
            c.newLogin1 = dialog.edNewLogin1->text();
            c.newLogin2 = dialog.edNewLogin2->text();
            c.newPassword1 = dialog.edNewPassword1->text();
            c.newPassword2 = dialog.edNewPassword2->text();
            c.newDevice1 = dialog.edNewHPass1->text();
            c.newDevice2 = dialog.edNewHPass2->text();
            change = c;
        }
    }
    if (!change)
        return;
    setServiceButtons(false);
    const bool changed = serviceTools_->changeCredentials(*change);
    setServiceButtons(true);
    if (changed && app_) {
        edAPassword->setText(app_->settings.servicePassword);
        edALogin->setText(app_->settings.serviceLogin);
    }
}

void TfmOptions::btCountClick()
{
    if (!app_)
        return;
    bool ok = false;
    const qint32 value = edCount->text().trimmed().toInt(&ok);
    if (!ok || value == app_->settings.lastMessageId)
        return;
    if (!MessageBalloon::confirmed(
            app_->balloon.ask(restr(1179), restr(1180), BalloonKind::Warning, BalloonButtons::YesNo)))
        return;
    app_->settings.lastMessageId = qint64(value);
    app_->seams.shell.save_params();
    app_->balloon.ask(restr(1181), restr(1182), BalloonKind::Information, BalloonButtons::Ok);
}

void TfmOptions::wireApp()
{
    shellPart_ = std::make_unique<AppOptionsShell>(*app_, *this);
    applier_->parts.shell = shellPart_.get();
}

void TfmOptions::markFellBack(const QList<OptionFieldError>& fields)
{
    for (const OptionFieldError& f : fields)
        if (QWidget* w = control(f.control)) {
            if (!w->property("fellBack").toBool())
                w->setProperty("hintBefore", w->toolTip());
            w->setProperty("fellBack", true);
            w->setToolTip(f.text);
            w->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid #d00000; }"));
        }
    if (!fields.isEmpty())
        showPageOf(control(fields.first().control));
}

void TfmOptions::clearFellBack()
{
    for (const OptionControl& c : optionControls())
        if (QWidget* w = control(c.name); w && w->property("fellBack").toBool()) {
            w->setProperty("fellBack", false);
            w->setToolTip(w->property("hintBefore").toString());
            w->setStyleSheet(QString());
        }
}

void TfmOptions::showPageOf(QWidget* w)
{
    if (!w)
        return;
    for (int i = 0; i < pgr->count(); ++i)
        if (pgr->widget(i)->isAncestorOf(w))
            pgr->setCurrentIndex(i);
    w->setFocus();
}

// ---- values ----

QWidget* TfmOptions::control(const QString& name) const
{
    return findChild<QWidget*>(name);
}

OptionValues TfmOptions::values() const
{
    OptionValues out;
    for (const OptionControl& c : optionControls()) {
        QWidget* w = control(c.name);
        if (!w)
            continue;
        QVariant v;
        if (auto* box = qobject_cast<QCheckBox*>(w))
            v = box->isChecked();
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            v = group->isChecked();
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            v = edit->text();
        else if (auto* spin = qobject_cast<QSpinBox*>(w))
            v = spin->value();
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            v = c.kind == OptionKind::ComboIndex ? QVariant(combo->currentIndex())
                                                 : QVariant(combo->currentText());
        out.insert(c.name, v);
    }
    return out;
}

void TfmOptions::setValues(const OptionValues& values)
{
    for (const OptionControl& c : optionControls()) {
        QWidget* w = control(c.name);
        const auto it = values.constFind(c.name);
        if (!w || it == values.constEnd())
            continue;
        const QVariant& v = *it;
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            box->setChecked(v.toBool());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            group->setChecked(v.toBool());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(v.toString());
        } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            spin->setValue(v.toInt());
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            if (c.kind == OptionKind::ComboIndex)
                combo->setCurrentIndex(v.toInt());
            else if (combo->isEditable())
                combo->setCurrentText(v.toString());
            else
                combo->setCurrentIndex(combo->findText(v.toString()));
        }
    }
    refreshDependents();
}

void TfmOptions::restoreFromSettings()
{
    if (!app_)
        return;
    setValues(optionValuesFromSettings(app_->settings));
    paintSwatch(imCenterPaint, quint32(app_->settings.centerFillColor));
    paintSwatch(imCenterBorder, quint32(app_->settings.centerBorderColor));
}

void TfmOptions::setBases(const QStringList& bases)
{
    const QString current = cbBase_name->currentText();
    cbBase_name->clear();
    cbBase_name->addItems(bases);
    cbBase_name->setCurrentText(current);
}

QStringList TfmOptions::bases() const
{
    QStringList out;
    for (int i = 0; i < cbBase_name->count(); ++i)
        out << cbBase_name->itemText(i);
    return out;
}

// ---- operations ----

void TfmOptions::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfmOptions::FormShow()
{
    clearFellBack();
    if (get_pos_windows)
        get_pos_windows();
    if (app_) {
        app_->seams.shell.save_params();
        restoreFromSettings();
        edCount->setText(QString::number(app_->settings.lastMessageId));
        const DataSource source = app_->settings.source();
        cbSourceData->setCurrentIndex(isKnown(source) ? toInt(source) : -1);
    }
    for (int n = 1; n <= 3; ++n)
        chFalseCrdClick(n);
    refresh_src();
}

ApplyOutcome TfmOptions::btAppGoogleClick()
{
    if (!applier_)
        return ApplyOutcome::StayOpen;
    const ApplyOutcome outcome = applier_->apply(values(), bases());
    switch (outcome) {
    case ApplyOutcome::Accepted:
        accept();
        break;
    case ApplyOutcome::Restart:
        reject();
        break;
    case ApplyOutcome::StayOpen:
        if (!applier_->fieldErrors().isEmpty())
            showPageOf(control(applier_->fieldErrors().first().control));
        break;
    }
    return outcome;
}

void TfmOptions::refresh_src()
{
    const DataSource source = toDataSource(cbSourceData->currentIndex());
    for (const SourceControlState& st : sourceControlStates(source, chCab->isChecked())) {
        QWidget* w = control(st.control);
        if (!w)
            continue;
        setShown(w, st.shown);
        setOn(w, st.enabled);
    }
    if (source == DataSource::DeviceCom)
        cbComSpeed->setCurrentIndex(kTarviskComSpeedItem);
    if (objectDialogs_)
        objectDialogs_->adjustForSource(source);
}

void TfmOptions::setObjectDialogs(std::shared_ptr<ObjectDialogsSource> dialogs)
{
    objectDialogs_ = std::move(dialogs);
}

void TfmOptions::showLanguage(int index)
{
    const QSignalBlocker quiet(cbLanguage);
    Language::instance().offerLanguages(cbLanguage);
    cbLanguage->setCurrentIndex(index < cbLanguage->count() ? index : -1);
}

void TfmOptions::refreshDependents()
{
    for (int n = 1; n <= 3; ++n) {
        chFalseCrdClick(n);
        chFltSatClick(n);
    }
    chAnonimClick();
    chFolderNETClick();
    chBadClick();
    grProxyClick();
    chUseAlertClick();
    chEmbedMysqlClick();
    refresh_src();
    refreshLoginEnabled();
}

void TfmOptions::setShown(QWidget* w, bool shown)
{
    w->setVisible(shown);
    if (QLabel* label = labels_.value(w))
        label->setVisible(shown);
}

void TfmOptions::setOn(QWidget* w, bool enabled)
{
    w->setEnabled(enabled);
    if (QLabel* label = labels_.value(w))
        label->setEnabled(enabled);
}

// ---- small handlers ----

void TfmOptions::chFalseCrdClick(int n)
{
    const QString s = QString::number(n);
    const bool on = findChild<QCheckBox*>(QStringLiteral("chFalseCrd") + s)->isChecked();
    for (const char* base : {"chFltSat", "grSat", "chFltNotStarter"})
        if (QWidget* w = control(QLatin1String(base) + s))
            w->setVisible(on);
}

void TfmOptions::chFltSatClick(int n)
{
    const QString s = QString::number(n);
    const bool on = findChild<QCheckBox*>(QStringLiteral("chFltSat") + s)->isChecked();
    control(QStringLiteral("grSat") + s)->setEnabled(on);
    for (const char* base : {"spMinSatellite", "spBadSatellite"})
        setOn(control(QLatin1String(base) + s), on);
}

void TfmOptions::chAnonimClick()
{
    setOn(control(QStringLiteral("edAnonim")), control<QCheckBox>("chAnonim")->isChecked());
}

void TfmOptions::chFolderNETClick()
{
    const bool on = control<QCheckBox>("chFolderNET")->isChecked();
    setOn(edCache, on);
    control(QStringLiteral("btBrowse"))->setEnabled(on);
}

void TfmOptions::btBrowseClick()
{
    if (!pickFolder)
        return;
    if (const std::optional<QString> path = pickFolder(edCache->text()))
        edCache->setText(*path);
}

void TfmOptions::chBadClick()
{
    const bool on = control<QCheckBox>("chBad")->isChecked();
    control(QStringLiteral("grBad"))->setEnabled(on);
    setOn(control(QStringLiteral("spBad")), on);
    control(QStringLiteral("lbBadUnit"))->setEnabled(on);
}

void TfmOptions::grProxyClick()
{
    auto* proxy = control<QGroupBox>("grProxy");
    auto* auth = control<QCheckBox>("chProxyAut");
    const bool on = proxy->isChecked();
    for (const char* name : {"edProxyHost", "edProxyPort", "cbSocksType"})
        setOn(control(QLatin1String(name)), on);
    if (!on)
        auth->setChecked(false);
    auth->setEnabled(on);
    chProxyAutClick();
}

void TfmOptions::chProxyAutClick()
{
    auto* auth = control<QCheckBox>("chProxyAut");
    const bool on = auth->isEnabled() && auth->isChecked();
    for (const char* name : {"edProxyUser", "edProxyPassword"})
        setOn(control(QLatin1String(name)), on);
}

void TfmOptions::chUseAlertClick()
{
    const bool on = control<QCheckBox>("chUseAlert")->isChecked();
    control(QStringLiteral("grAlert"))->setEnabled(on);
    setOn(control(QStringLiteral("spLastHours")), on);
}

void TfmOptions::TeButton2Click(int tag)
{
    for (int i = 0; i < lbOld->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lbOld->topLevelItem(i);
        Qt::CheckState state = Qt::Checked;
        if (tag == 1)
            state = Qt::Unchecked;
        else if (tag == 2)
            state = item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked;
        item->setCheckState(0, state);
    }
}

void TfmOptions::lbOldColumnClick(int column)
{
    oldSortColumn = column;
    if (archiveTools_)
        archiveTools_->refresh_olds();
}

void TfmOptions::setArchiveTools(OptionsArchives* tools)
{
    archiveTools_ = tools;
    for (QPushButton* b : {btArchOld, btDeleteOld, btRestoreOld, btView})
        if (b)
            b->setEnabled(tools != nullptr);
}

void TfmOptions::chEmbedMysqlClick()
{
    const bool embedded = chEmbedMysql->isChecked();
    for (const char* name : {"edHost_Name", "edHost_User", "edHost_Password", "edHost_Port"})
        setShown(control(QLatin1String(name)), !embedded);
    refreshTcpNote();
}

void TfmOptions::refreshTcpNote()
{
    if (!lbTcpNote)
        return;
    const auto* host = control<QLineEdit>("edHost_Name");
    const auto* port = control<QLineEdit>("edHost_Port");
    lbTcpNote->setVisible(host && port && !chEmbedMysql->isChecked()
                          && localhostMeansTcp(host->text(), port->text()));
}

void TfmOptions::chCabClick()
{
    refreshLoginEnabled();
}

void TfmOptions::refreshLoginEnabled()
{
    const bool on = cbSourceData->currentIndex() != 6 || chCab->isChecked();
    setOn(edALogin, on);
    setOn(edAPassword, on);
}

void TfmOptions::paintSwatch(QLabel* image, quint32 bgr)
{
    QImage picture(image->size(), QImage::Format_ARGB32);
    draw_pic(picture, bgr);
    image->setPixmap(QPixmap::fromImage(picture));
    image->setProperty("colour", bgr);
}

void TfmOptions::pickCenterColour(QLabel* image, qint32 Settings::*field)
{
    if (!pickColor || !app_)
        return;
    const std::optional<QColor> c = pickColor(bgrToColor(quint32(app_->settings.*field)));
    if (!c)
        return;
    const quint32 bgr = colorToBgr(*c);
    paintSwatch(image, bgr);
    app_->settings.*field = qint32(bgr);
    app_->seams.shell.save_params();
}

void TfmOptions::imCenterPaintClick()
{
    pickCenterColour(imCenterPaint, &Settings::centerFillColor);
}

void TfmOptions::imCenterBorderClick()
{
    pickCenterColour(imCenterBorder, &Settings::centerBorderColor);
}

void TfmOptions::btDemoClick()
{
    edALogin->setText(QString::fromLatin1(kDemoLogin));
    edAPassword->setText(QString::fromLatin1(kDemoPassword));
}

void TfmOptions::chBlocksClick()
{
    if (app_)
        app_->seams.map.refresh_screen();
}

}  // namespace corvane
