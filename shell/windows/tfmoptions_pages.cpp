// The options dialog's pages: each tab's controls, laid out and named as
// the settings mapping and the language files expect them.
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

// The captions in this file are UTF-8 literals, mostly Cyrillic, so they must be decoded as UTF-8.
// Object names are plain ASCII and go through fromLatin1 instead.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

// A picture that answers a click (the colour swatches).
class ClickImage : public QLabel {
public:
    using QLabel::QLabel;
    // Empty until the page assigns it. The class declares no Qt signal of its own, so the owner
    // hooks the click by storing a callable here.
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // The test for an empty callable matters, because invoking an empty std::function throws.
        // Other mouse buttons skip the callback but still reach QLabel below.
        if (event->button() == Qt::LeftButton && onClick)
            onClick();
        QLabel::mousePressEvent(event);
    }
};

// Builds the rows of one page: each control gets its objectName, its range
// from the settings table and a caption label remembered beside it.
class PageBuilder {
public:
    // Keeps plain pointers and a reference to the caller's hash, and owns nothing itself. The
    // widgets it makes belong to the parent given here, so a builder can be a short-lived local or
    // temporary, as long as the hash outlives it.
    PageBuilder(QWidget* parent, QFormLayout* form, QHash<QWidget*, QLabel*>& labels)
        : parent_(parent), form_(form), labels_(labels)
    {
    }

    // The box carries its own caption and takes the whole row, so no entry goes into the label
    // hash. Code that looks up a caption there finds none for a check box.
    QCheckBox* check(const char* name, const char* caption)
    {
        auto* box = new QCheckBox(u8(caption), parent_);
        box->setObjectName(QString::fromLatin1(name));
        form_->addRow(box);
        return box;
    }

    // Adds a one-line field with its caption through addRow(). With the password flag set, the
    // typed text is masked on screen; the stored text is unaffected.
    QLineEdit* edit(const char* name, const char* caption, bool password = false)
    {
        auto* e = new QLineEdit(parent_);
        e->setObjectName(QString::fromLatin1(name));
        if (password)
            e->setEchoMode(QLineEdit::Password);
        addRow(caption, e);
        return e;
    }

    // Takes its limits from the settings table by object name, so the name must be set before the
    // lookup.
    QSpinBox* spin(const char* name, const char* caption)
    {
        auto* s = new QSpinBox(parent_);
        s->setObjectName(QString::fromLatin1(name));
        // A name absent from the table keeps Qt's default range of 0 to 99. Since QSpinBox clamps
        // what it is given, a larger value set later would silently become 99, so a new spin box
        // with a wider range needs its table entry.
        if (const OptionControl* c = optionControl(s->objectName()))
            s->setRange(c->minimum, c->maximum);
        addRow(caption, s);
        return s;
    }

    // The items go in before the caller can connect anything, so the jump of the current index
    // from -1 to 0 on the first item reaches no slot. An empty list is allowed; the caller then
    // fills the combo itself.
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

    // A bold label across both columns that separates groups of rows. It belongs to no field and
    // is therefore not put into the label hash.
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

    // The single place where a captioned row is made: the caption becomes the field's buddy and is
    // stored in the hash under the field's pointer. Rows laid out by hand elsewhere must repeat
    // both steps, or the dialog cannot find the caption from the field.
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
    // Installs a layout on the widget passed in. A widget accepts only one layout, so callers that
    // already gave their page a layout pass a fresh child widget instead.
    auto* outer = new QVBoxLayout(page);
    auto* scroll = new QScrollArea(page);
    // Lets the inner widget follow the width of the scroll area. Without it the form would keep
    // its own size and not stretch with the dialog.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget(scroll);
    scroll->setWidget(inner);
    outer->addWidget(scroll);
    *content = inner;
    // The caller needs both results: the form for adding rows, and the inner widget, returned
    // through the out parameter, as the parent of the controls in those rows.
    return new QFormLayout(inner);
}

// Adds a right-aligned button row to the end of the page's layout. Because it appends, the page
// builders call it after everything that should stand above the button.
QPushButton* applyButton(QWidget* page, const char* name)
{
    auto* b = new QPushButton(u8("Применить"), page);
    b->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(b);
    // The cast is unchecked, so the page must already have a QBoxLayout or a class derived from
    // it. All callers use QVBoxLayout; a page whose own layout was a QFormLayout would make this
    // undefined behaviour.
    static_cast<QBoxLayout*>(page->layout())->addLayout(row);
    return b;
}

// Draws a sample line for a combo item: horizontal at y = 6, the middle of a 12-pixel-high pixmap,
// from x = 2 to x = 46 of its 48 pixels. The transparent fill lets the list background show
// through.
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

// Creates the pages, connects the common handlers, then loads the settings. It is meant to run
// once per dialog, since a second top-level layout would be refused, and app_ has to be set
// beforehand if settings are to be loaded.
void TfmOptions::build()
{
    setObjectName(QStringLiteral("fmOptions"));
    setWindowTitle(QStringLiteral("Настройки программы"));

    pgr = new QTabWidget(this);
    pgr->setObjectName(QStringLiteral("pgr"));
    // The order is shared with the build calls below, which pick pages by index: entry 0 goes to
    // buildTilesPage(), entry 5 to buildGraphicsPage(). Inserting a tab means shifting those
    // indices as well.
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

    // The six pointers are assigned inside the page builders, so this loop has to follow them.
    // Each Apply button leads to the same handler, whichever page it stands on.
    for (QPushButton* b : {btAppGoogle, btAppOther, btApplyRMySQL, TeButton3, btApply, TeButton1})
        connect(b, &QPushButton::clicked, this, [this] { btAppGoogleClick(); });

    // Held as a replaceable callable, so the colour handlers need not know which dialog supplies
    // the answer. An empty optional means the user cancelled and the old colour should stay.
    pickColor = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, this);
        // QColorDialog reports a cancel by returning an invalid colour, which is turned into an
        // empty optional here.
        if (!c.isValid())
            return std::nullopt;
        return c;
    };
    // The same contract as pickColor: a path if the dialog was accepted, an empty optional
    // otherwise. The dialog lives on the stack, so its path is read before the function returns.
    pickFolder = [this](const QString& initial) -> std::optional<QString> {
        TfmSelectPath dialog(this);
        dialog.setPath(initial);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.path();
    };

    // With no application object the dialog is still built in full, but it has no applier and its
    // controls keep the values given while building.
    if (app_) {
        applier_ = std::make_unique<OptionsApply>(app_->settings, app_->session, app_->balloon, &app_->statusLog);
        wireApp();
        restoreFromSettings();
    }
    // Runs with or without an application. A toggled signal fires only when a state really
    // changes, so a box whose restored value equals its initial one has not triggered its handler;
    // this call covers those cases.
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
    // Made by hand because the row holds two widgets, the field and its browse button, while
    // PageBuilder::addRow() takes one. The buddy and the entry in the label hash are therefore set
    // explicitly below.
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
    // Adds one tab and returns a builder already bound to that tab's form. The builder is returned
    // by value; the tab and form it points to are owned by the tab widget, so they outlive it.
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

    // These connections ask for the boxes by the names given above, so they must come after the
    // rows are added. The toggled signal also fires when code changes the box, so restoring the
    // settings runs the handlers too.
    connect(control<QCheckBox>("chAnonim"), &QCheckBox::toggled, this, [this] { chAnonimClick(); });
    connect(control<QCheckBox>("chFolderNET"), &QCheckBox::toggled, this, [this] { chFolderNETClick(); });
    connect(browse, &QToolButton::clicked, this, [this] { btBrowseClick(); });
}

void TfmOptions::buildOtherPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    QWidget* content = nullptr;
    {
        // The page already has a layout for the Apply button, and scrollingForm() installs one of
        // its own, so the scroll area gets a separate host widget. This also keeps the button
        // outside the scrolled part, visible at any scroll position.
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
        // A second builder, so that the spin box becomes a child of the group box and lands in its
        // form. The group then takes one full row in the page's form.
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
    // Uses clicked, not toggled: it fires for a user's action but not when code calls
    // setChecked(), so restoring the setting does not run this handler.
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
    // Starts hidden. Three inputs re-evaluate the note through refreshTcpNote(): the server name,
    // the port text and the embedded-server box.
    lbTcpNote->hide();
    // The null label leaves the caption column empty, so the note lines up under the port field
    // instead of under its caption.
    form->addRow(static_cast<QWidget*>(nullptr), lbTcpNote);
    connect(control<QLineEdit>("edHost_Name"), &QLineEdit::textChanged, this, [this] { refreshTcpNote(); });
    connect(port, &QLineEdit::textChanged, this, [this] { refreshTcpNote(); });
    connect(chEmbedMysql, &QCheckBox::toggled, this, [this] { refreshTcpNote(); });
    cbBase_name = b.combo("cbBase_name", "База данных:", {});
    // The list starts empty, and an editable combo lets the user type a database name that is not
    // in it.
    cbBase_name->setEditable(true);

    auto* bases = new QGridLayout;
    // Places a button in the grid by row and column and leaves it disabled; nothing in this method
    // enables it. Code that provides the base tools has to switch the buttons on.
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
    // Row 2, column 0, one row high and two columns wide, so the box lies below both columns of
    // buttons.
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
    // Hidden separately from the panel, like pbar2 above. Showing the panel later therefore
    // reveals only lb and pbar1; the record counter and the second bar need their own show()
    // calls.
    lab2->hide();
    panel->hide();
    layout->addWidget(panel, 0, Qt::AlignHCenter);
    // The base tools pointer is tested at the moment of the click, not when connecting, so the
    // tools may be attached or removed after the page is built. With none attached, the click does
    // nothing. The three buttons below follow the same rule.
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
    // Being checkable, the group enables and disables its contents with its own check mark.
    // Everything parented to it, including the archive list and its buttons, is greyed out when it
    // is unchecked.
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
    // Needed for the sectionClicked connection at the end of this method: a header whose sections
    // are not clickable does not emit that signal.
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
    // The three selection buttons share one handler and differ by tag, the index into both arrays.
    // Tag 1, for instance, is TeButton5, which clears the selection. Reordering one array without
    // the other would attach the wrong action to a caption.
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
    // Turns a member function of the archive tools into a slot that first checks the pointer, at
    // call time. The returned lambda takes no arguments, so the same wrapper fits both clicked and
    // itemDoubleClicked, whose extra arguments Qt drops.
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

    // This is the second slot on the same signal. Qt calls slots in the order they were connected,
    // so refreshTcpNote() runs before chEmbedMysqlClick() on each change.
    connect(chEmbedMysql, &QCheckBox::toggled, this, [this] { chEmbedMysqlClick(); });
    connect(lbOld->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { lbOldColumnClick(column); });
}

void TfmOptions::buildFiltersPage(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto* top = new QFormLayout;
    layout->addLayout(top);
    // A temporary builder is enough for a single row: the box and the form belong to the page and
    // remain after the builder is gone.
    PageBuilder(page, top, labels_).check("chBlockFilters", "Заблокировать изменение фильтров");
    auto* presets = new QTabWidget(page);
    presets->setObjectName(QStringLiteral("pgrFilters"));
    layout->addWidget(presets);
    // Builds three identical presets whose controls differ only by the number added to the name:
    // chFltSat on the second tab becomes chFltSat2. The number starts at 1, so the names run from
    // 1 to 3, not from 0.
    for (int n = 1; n <= 3; ++n) {
        auto* p = new QWidget(presets);
        presets->addTab(p, QStringLiteral("Фильтр %1").arg(n));
        auto* form = new QFormLayout(p);
        PageBuilder b(p, form, labels_);
        const auto nmBytes = [n](const char* base) { return QByteArray(base) + QByteArray::number(n); };
        // Owns the bytes of the composed names for one pass of the loop, because the builder takes
        // bare char pointers.
        std::vector<QByteArray> keep;
        // Returns a pointer into the array just stored. It stays valid when the vector grows,
        // since moving a QByteArray hands over its heap block without copying the characters.
        // Returning the data of a temporary instead would leave the caller a dangling pointer.
        const auto nm = [&](const char* base) { keep.push_back(nmBytes(base)); return keep.back().constData(); };
        b.check(nm("chFltParking"), "Удалять повторяющиеся стоянки");
        b.check(nm("chFalseCrd"), "Фильтровать ложные скачки координат");
        b.check(nm("chFltNotStarter"), "Скачки при любом состоянии зажигания");
        b.check(nm("chFltSat"), "Учитывать число спутников");
        auto* sat = new QGroupBox(u8("Спутники"), p);
        sat->setObjectName(QString::fromLatin1(nm("grSat")));
        // Puts the two satellite spin boxes inside the group box, so they can be enabled or
        // disabled together through grSat and the preset's number.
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
        // The preset number is captured by value, so each handler knows which tab it serves after
        // the loop has ended.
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
    // A separate host is used for the same reason as on the second page: scrollingForm() needs a
    // widget without a layout.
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

    // Laid out by hand because this caption needs an object name, lbCount, which
    // PageBuilder::addRow() does not assign. The hash entry is kept up as for other rows, but no
    // buddy is set.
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
    // Caption, spin box and unit share one horizontal row, which the form builder cannot produce.
    // The name, the range from the settings table, the buddy and the hash entry are therefore
    // repeated here by hand.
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
    // The check mark disables only this group's own children. The authorisation group below is a
    // sibling, not a child, so Qt leaves it alone and any link between the two has to go through
    // grProxyClick().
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

    // Connected after the combo was filled, so adding the items does not call refresh_src(); later
    // changes of the selection do, whether made by the user or by code.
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
    // The position in this array is the item's index in the combo, and the names below run in
    // parallel. If kCenterStyleCount grew without new entries, the extra slots would be
    // zero-filled, giving Qt::NoPen and a null name; a smaller count would fail to compile.
    const Qt::PenStyle styles[kCenterStyleCount] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                                    Qt::DashDotLine, Qt::DashDotDotLine};
    const char* styleNames[kCenterStyleCount] = {"Сплошная", "Штрих", "Пунктир", "Штрих-пунктир",
                                                 "Штрих-пунктир-пунктир"};
    for (int i = 0; i < kCenterStyleCount; ++i)
        style->addItem(penStyleIcon(styles[i], 1), u8(styleNames[i]));
    auto* width = b.combo("cbCenterWidth", "Толщина линии:", {});
    // The width is the index plus one: index 0 shows "1" with a one-pixel sample line, index 2
    // shows "3". Code that reads the combo's index has to add the one back.
    for (int i = 0; i < kCenterWidthCount; ++i)
        width->addItem(penStyleIcon(Qt::SolidLine, i + 1), QString::number(i + 1));
    b.combo("cbCenterAlpha", "Прозрачность:", centerAlphaItems());
    // Creates a framed 48 by 20 clickable swatch and adds it through addRow(), so its caption
    // lands in the label hash like that of an ordinary field. The colour itself is not set here.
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
    // Set through the local pointers, whose type has onClick. ClickImage is private to this source
    // file, so the header cannot name it for the members assigned below. Capturing the dialog is
    // fine for lifetime, as the swatches are its descendants.
    paint->onClick = [this] { imCenterPaintClick(); };
    border->onClick = [this] { imCenterBorderClick(); };
    imCenterPaint = paint;
    imCenterBorder = border;
    // Takes up the spare height between the form and the button row, so it must be added before
    // applyButton() to keep the rows at the top and the button at the bottom.
    layout->addStretch();
    TeButton1 = applyButton(page, "TeButton1");
}

}  // namespace corvane
