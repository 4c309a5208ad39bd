/*
 * Builds the four settings pages in code and keeps dependent controls enabled or disabled to match
 * the boxes they hang on. Each input gets an object name, and that name is the key by which
 * copyTrackSettings, through readControl, finds its value when an apply button is pressed. Colours
 * take another path: a swatch click writes one Settings field and saves at once, without waiting
 * for apply. The two recalculation buttons ask for confirmation first and then hand the work to
 * the analysis seam; the settlement one keeps the dialog open and is answered through
 * settlementPointsEnded.
 */
#include "monitor/windows/tfmsetgps.h"

#include "shell/windows/named_widget.h"

#include "map/map_drawing.h"
#include "monitor/track_settings.h"
#include "shell/app.h"
#include "shell/language.h"
#include "shell/seams.h"
#include "shell/settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {
namespace {

// Unpacks red from the low byte, green from the next and blue from the third: 0xFF8000 gives red
// 0, green 128, blue 255. Higher bits are ignored and the colour is opaque.
QColor windowColour(qint64 c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// The inverse of windowColour; alpha is dropped. Red 255, green 128, blue 0 gives 255 + 128 * 256
// = 33023. The result is at most 0xFFFFFF, so it fits the qint32 settings fields.
qint64 windowValue(const QColor& c)
{
    return qint64(c.red()) | (qint64(c.green()) << 8) | (qint64(c.blue()) << 16);
}

// The object name given here is what readControl searches for later, so it must be unique in the
// dialog.
QCheckBox* check(const char* name, const QString& caption, QWidget* parent, QBoxLayout* into)
{
    auto* c = named(new QCheckBox(caption, parent), name);
    into->addWidget(c);
    return c;
}

// Both bounds are inclusive, and Qt clamps a value written outside them: with a low bound of 1,
// writing 0 shows 1, and 1 is what gets read back.
QSpinBox* spin(const char* name, int low, int high, QWidget* parent)
{
    auto* s = named(new QSpinBox(parent), name);
    s->setRange(low, high);
    return s;
}

// A caption, the spin edit and its unit on one row.
QSpinBox* spinRow(const char* name, const QString& caption, const QString& unit, int low, int high,
                  QWidget* parent, QBoxLayout* into)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, parent));
    QSpinBox* s = spin(name, low, high, parent);
    row->addWidget(s);
    if (!unit.isEmpty())
        row->addWidget(new QLabel(unit, parent));
    // The stretch takes the spare width, keeping caption, edit and unit together at the left.
    row->addStretch();
    into->addLayout(row);
    return s;
}

// The pen style selector: eight styles drawn as they will be on the map.
QComboBox* styleBox(const char* name, QWidget* parent)
{
    auto* c = named(new QComboBox(parent), name);
    c->setIconSize(QSize(64, 10));
    // The item's position is the style code itself, and readControl returns that position, so the
    // loop must run through the codes in order without skipping one.
    for (int code = 0; code < kPenStyleCount; ++code) {
        QPixmap line(64, 10);
        line.fill(Qt::white);
        QPainter p(&line);
        QPen pen(Qt::black, 2);
        setDash(pen, quint8(code));
        p.setPen(pen);
        p.drawLine(2, 5, 62, 5);
        // Painting has to end before the pixmap is handed to the icon, because a pixmap should not
        // be copied while a painter is active on it.
        p.end();
        c->addItem(QIcon(line), QString());
    }
    return c;
}

// Only the position in this list can be read back, not the text: position 0 is 1/4 pt and position
// 3 is 1 pt. Inserting or reordering entries changes the meaning of positions already stored.
QComboBox* widthBox(const char* name, QWidget* parent)
{
    auto* c = named(new QComboBox(parent), name);
    c->addItems({QStringLiteral("1/4 pt"), QStringLiteral("1/2 pt"), QStringLiteral("3/4 pt"),
                 QStringLiteral("1 pt"), QStringLiteral("1 1/2 pt"), QStringLiteral("2 1/4 pt"),
                 QStringLiteral("3 pt"), QStringLiteral("4 1/2 pt"), QStringLiteral("6 pt")});
    return c;
}

// Eleven entries: position 0 is "Нет" and position n stands for n * 10 percent, so 3 is 30% and 10
// is 100%. As with the widths, the position is the value.
QComboBox* alphaBox(const char* name, QWidget* parent)
{
    auto* c = named(new QComboBox(parent), name);
    c->addItem(QStringLiteral("Нет"));
    for (int p = 10; p <= 100; p += 10)
        c->addItem(QStringLiteral("%1%").arg(p));
    return c;
}

}  // namespace

// The size is fixed here because setColour makes its picture from width() and height(), possibly
// before the dialog has been laid out.
ColourSwatch::ColourSwatch(const char* name, QWidget* parent) : QLabel(parent)
{
    setObjectName(QString::fromLatin1(name));
    setFixedSize(40, 16);
    setFrameShape(QFrame::Box);
    setCursor(Qt::PointingHandCursor);
}

// The dynamic property is the only store of the colour. Until it is first set it holds no value,
// and this returns 0, which is black.
qint64 ColourSwatch::colour() const
{
    return property("colour").toLongLong();
}

// Property and picture must change together: writing the property alone would leave the old colour
// on screen.
void ColourSwatch::setColour(qint64 colour)
{
    setProperty("colour", colour);
    // The lower limit of 8 keeps the pixmap from being empty whatever size the widget has.
    QPixmap swatch(std::max(8, width()), std::max(8, height()));
    swatch.fill(windowColour(colour));
    setPixmap(swatch);
}

void ColourSwatch::mousePressEvent(QMouseEvent* event)
{
    // The signal goes out on press, not on release. With the default chooseColour the colour
    // dialog runs inside this emit, so the base handler is reached only after that dialog closes.
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mousePressEvent(event);
}

// The order matters: the pages create the controls, the loops then name what is still unnamed, and
// the three handlers at the end use pointers that the page builders have filled in.
TfmSetGPS::TfmSetGPS(App& app, QWidget* parent)
    : QDialog(parent), app_(app), settings_(app.settings), seams_(app.seams)
{
    setObjectName(QStringLiteral("fmSetGPS"));
    setWindowTitle(QStringLiteral("Настройки SAT"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(613, 347);
    // Held in a replaceable function so that a caller can supply a colour without opening a
    // dialog. QColorDialog reports a cancel as an invalid colour, which becomes an empty optional
    // here.
    chooseColour = [this](const QColor& initial) -> std::optional<QColor> {
        const QColor c = QColorDialog::getColor(initial, this);
        return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
    };
    auto* layout = new QVBoxLayout(this);
    pages = named(new QTabWidget(this), "pages");
    layout->addWidget(pages);
    pages->addTab(mainPage(), QStringLiteral("Основные параметры"));
    pages->addTab(graphicsPage(), QStringLiteral("Графика"));
    pages->addTab(infoPage(), QStringLiteral("Информация"));
    pages->addTab(controlPage(), QStringLiteral("Контрольные точки"));
    // The captions are translated by object name.
    int label = 0, group = 0;
    // Labels that already have a name, among them the swatches and the waiting texts, are skipped
    // and do not use up a number. The rest are numbered in the order findChildren returns them, so
    // adding or moving a label shifts the names after it and the translations tied to them.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->objectName().isEmpty())
            l->setObjectName(QStringLiteral("Label%1").arg(++label));
    // Group boxes follow the same rule with their own counter.
    for (QGroupBox* g : findChildren<QGroupBox*>())
        if (g->objectName().isEmpty())
            g->setObjectName(QStringLiteral("GroupBox%1").arg(++group));
    cbTimeChange();
    rbPoints2Click();
    chContr2Click();
}

void TfmSetGPS::showEvent(QShowEvent* event)
{
    // The window state may have written the controls since.
    cbTimeChange();
    // This and the next call are needed because the buttons are connected through clicked, which
    // Qt does not emit when code calls setChecked. Without them, values written from outside would
    // leave the dependent controls in their old enabled state.
    rbPoints2Click();
    chContr2Click();
    QDialog::showEvent(event);
}

// The outer layout is constructed on the page and so becomes its layout and owner of both columns.
// A widget can have only one layout, so this is called once per page, before another is installed.
std::pair<QVBoxLayout*, QVBoxLayout*> TfmSetGPS::twoColumns(QWidget* page)
{
    auto* cols = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    cols->addLayout(left);
    cols->addLayout(right);
    return {left, right};
}

// Whatever page the button sits on, it runs the same handler, and the named controls are searched
// for in the entire dialog. One press therefore applies the other pages too.
QToolButton* TfmSetGPS::applyButton(const char* name, QWidget* parent)
{
    auto* b = named(new QToolButton(parent), name);
    b->setText(QStringLiteral("Применить"));
    connect(b, &QToolButton::clicked, this, [this] { TeButton4Click(); });
    return b;
}

QWidget* TfmSetGPS::mainPage()
{
    auto* page = new QWidget(this);
    auto [left, right] = twoColumns(page);
    spinRow("spDTime", QStringLiteral("Минимальное время стоянки:"), QStringLiteral("секунд"), 1, 3600, page, left);
    spinRow("spTimeNoData", QStringLiteral("Контрольное время отсутствия данных SAT:"), QStringLiteral("секунд"), 1,
            3600, page, left);
    auto* group = new QGroupBox(QStringLiteral(" Интервал времени для выборки данных "), page);
    auto* g = new QVBoxLayout(group);
    // The position of the chosen entry is what cbTimeChange passes to selectSecondsEnabled, so the
    // order of the texts is part of their meaning.
    cbTime = named(new QComboBox(group), "cbTime");
    cbTime->addItems({QStringLiteral("За текущие сутки"), QStringLiteral("За последние 24 часа"),
                      QStringLiteral("За последний час"), QStringLiteral("За последние 30 минут"),
                      QStringLiteral("За последние 10 минут"), QStringLiteral("За последние 5 минут"),
                      QStringLiteral("По выбору пользователя")});
    g->addWidget(cbTime);
    spTime = spinRow("spTime", QStringLiteral("За последние:"), QStringLiteral("секунд"), 1, 1000000000, group, g);
    // Connected only after spTime exists: filling an empty combo box moves its index from -1 to 0
    // and emits this signal, and cbTimeChange would then use a null pointer.
    connect(cbTime, &QComboBox::currentIndexChanged, this, [this] { cbTimeChange(); });
    left->addWidget(group);
    // These boxes have no member variable. The object name is the only way back to them, so
    // renaming one means changing each place that asks for it by name.
    check("chKmHour", QStringLiteral("Отображать скорость в км/час"), page, left);
    check("chSezon_Time", QStringLiteral("Учитывать сезонное время"), page, left);
    check("chAutoLook", QStringLiteral("Переходить автоматически к конечной\nточке маршрута при ручной выборке"), page,
          left);
    check("chAutoTime", QStringLiteral("Автоматический перевод времени и выборка\nпри ручном скачивании данных"), page,
          left);
    left->addStretch();
    check("chVCoords", QStringLiteral("Отображать координаты неконтрольных точек"), page, right);
    check("chStops", QStringLiteral("Показывать знаки остановок и контрольных точек"), page, right);
    check("chDut_rep", QStringLiteral("Отображать в отчете расход по датчику УРОВНЯ топлива"), page, right);
    check("chTrackPoints", QStringLiteral("Не отображать узловые точки трека"), page, right);
    check("chCalcMoto",
          QStringLiteral("Расчет моточасов по положению ключа зажигания (при\nвыключенной опции моточасы равны времени "
                         "рейса)"),
          page, right);
    check("chFixInfo", QStringLiteral("Отображать на экране фиксированную информацию\nдля выделенных точек"), page,
          right);
    check("chCutTimeParking",
          QStringLiteral("Время, конечных к периоду выборки, стоянок считать\nпо времени, установленном на календаре "
                         "выборки"),
          page, right);
    check("chSrFact", QStringLiteral("Считать среднюю фактическую\nскорость движения с учетом стоянок"), page, right);
    right->addStretch();
    right->addWidget(applyButton("TeButton4", page), 0, Qt::AlignRight);
    return page;
}

QWidget* TfmSetGPS::graphicsPage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    int row = 0;
    // The outer lambda may capture by reference because it is used only while the page is being
    // built. The inner one runs on later clicks, so it copies the swatch pointer and the pointer
    // to the Settings field.
    const auto swatch = [&](const char* name, qint32 Settings::*setting) {
        auto* s = new ColourSwatch(name, page);
        connect(s, &ColourSwatch::clicked, this, [this, s, setting] { swatchClick(s, setting); });
        return s;
    };
    // The last item of each row uses row++ and so moves on to the next: this heading is row 0, the
    // online controls share row 1, the offline ones row 2. An item added at the end of a row must
    // take over the increment.
    grid->addWidget(new QLabel(QStringLiteral("Есть спутниковые (SAT) данные:"), page), row++, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Online"), page), row, 0);
    grid->addWidget(swatch("Image2", &Settings::trackColorOnline), row, 1);
    grid->addWidget(styleBox("cb_gst_line1", page), row, 2);
    grid->addWidget(widthBox("cb_gl_line1", page), row, 3);
    grid->addWidget(alphaBox("cb_gt_line1", page), row++, 4);
    grid->addWidget(new QLabel(QStringLiteral("Offline"), page), row, 0);
    grid->addWidget(swatch("im_gst_line3", &Settings::trackColorOffline), row, 1);
    grid->addWidget(styleBox("cb_gst_line3", page), row++, 2);
    grid->addWidget(new QLabel(QStringLiteral("Указатель направления:"), page), row, 0);
    grid->addWidget(swatch("imStr", &Settings::trackArrowColor), row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("Превышение скорости:"), page), row, 0);
    grid->addWidget(swatch("Image1", &Settings::speedingColor), row, 1);
    grid->addWidget(spin("spLimitSpeed", 1, 200, page), row, 2);
    grid->addWidget(new QLabel(QStringLiteral("км/ч"), page), row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("Нет данных спутниковых (SAT) данных:"), page), row++, 0, 1, 4);
    grid->addWidget(swatch("Image3", &Settings::noSatColor), row, 1);
    grid->addWidget(styleBox("cb_gst_line2", page), row, 2);
    grid->addWidget(widthBox("cb_gl_line2", page), row, 3);
    grid->addWidget(alphaBox("cb_gt_line2", page), row++, 4);
    grid->addWidget(new QLabel(QStringLiteral("Указатель направления:"), page), row, 0);
    grid->addWidget(swatch("imNoStr", &Settings::noSatArrowColor), row++, 1);
    // Row 8 stays empty and takes the spare height, which pushes the button in row 9 to the
    // bottom.
    grid->setRowStretch(row++, 1);
    grid->addWidget(applyButton("TeButton5", page), row, 4, Qt::AlignRight);
    return page;
}

QWidget* TfmSetGPS::infoPage()
{
    auto* page = new QWidget(this);
    auto* cols = new QHBoxLayout(page);
    auto* points = new QGroupBox(QStringLiteral(" Отображаемая информация для точек "), page);
    auto* p = new QVBoxLayout(points);
    check("chSpeed", QStringLiteral("Скорость"), points, p);
    check("chHeight", QStringLiteral("Высота"), points, p);
    check("chTime", QStringLiteral("Время"), points, p);
    check("chCrd", QStringLiteral("Координаты/имена"), points, p);
    check("chDirection", QStringLiteral("Стрелки направления движения по треку"), points, p);
    check("chHints", QStringLiteral("Всплывающие подсказки"), points, p);
    check("chSat", QStringLiteral("Показать количество спутников"), points, p);
    check("chStarter", QStringLiteral("Показать положение ключа зажигания"), points, p);
    check("chOnlineData", QStringLiteral("Показывать статус данных (online/offline)"), points, p);
    check("chAngle", QStringLiteral("Показывать курс"), points, p);
    check("chSimn", QStringLiteral("Показывать номер SIM-карты"), points, p);
    cols->addWidget(points);
    auto* right = new QVBoxLayout;
    auto* coords = new QGroupBox(QStringLiteral(" Отображение координат "), page);
    auto* c = new QVBoxLayout(coords);
    // Names and captions are paired by position, so both arrays must keep the same order and
    // length.
    const char* const rbg[] = {"rbg1", "rbg2", "rbg3"};
    const QString captions[] = {QStringLiteral("В градусах"), QStringLiteral("В градусах и минутах"),
                                QStringLiteral("В градусах, минутах и секундах")};
    // The shared parent makes the three radio buttons exclusive among themselves.
    for (int i = 0; i < 3; ++i)
        c->addWidget(named(new QRadioButton(captions[i], coords), rbg[i]));
    right->addWidget(coords);
    auto* all = new QGroupBox(QStringLiteral(" Показывать в режиме \"Все ТС\" "), page);
    auto* a = new QVBoxLayout(all);
    check("chNum", QStringLiteral("Номер объекта"), all, a);
    check("chNam", QStringLiteral("Имя объекта"), all, a);
    check("chGos", QStringLiteral("Гос.номер объекта"), all, a);
    right->addWidget(all);
    right->addStretch();
    right->addWidget(applyButton("TeButton1", page), 0, Qt::AlignRight);
    cols->addLayout(right);
    return page;
}

QWidget* TfmSetGPS::controlPage()
{
    auto* page = new QWidget(this);
    auto [left, right] = twoColumns(page);
    spinRow("spContr", QStringLiteral("Контрольное расстояние для точек:"), QStringLiteral("метров"), 1, 1000000000,
            page, left);
    chContr1 = check("chContr1", QStringLiteral("По закладкам"), page, left);
    // Radio buttons are exclusive within one parent. This container keeps rbb1 and rbb2 a pair of
    // their own; placed directly on the page with others, choosing one would clear the rest. The
    // priority group and the recent-points container separate their pairs likewise.
    auto* marks = new QWidget(page);
    auto* m = new QHBoxLayout(marks);
    m->setContentsMargins(16, 0, 0, 0);
    rbb1 = named(new QRadioButton(QStringLiteral("Все"), marks), "rbb1");
    rbb2 = named(new QRadioButton(QStringLiteral("Только выделенные"), marks), "rbb2");
    m->addWidget(rbb1);
    m->addWidget(rbb2);
    left->addWidget(marks);
    chContr2 = check("chContr2", QStringLiteral("По точкам активных пользовательских векторных карт"), page, left);
    chPolygons = check("chPolygons", QStringLiteral("Определять положение точек внутри полигонов"), page, left);
    chYandex = check("chYandex", QStringLiteral("По векторным картам Yandex (замедляет работу)"), page, left);
    chWiki = check("chWiki", QStringLiteral("По векторным картам Wikimapia (замедляет работу)"), page, left);
    // chContr2Click does not enable this box again. Its tick can still be read by name, since
    // readControl looks at the checked state and not at whether the control is enabled.
    chWiki->setEnabled(false);
    auto* priority = new QGroupBox(QStringLiteral(" Приоритет при расчете контрольных точек "), page);
    auto* pr = new QVBoxLayout(priority);
    rb1 = named(new QRadioButton(QStringLiteral("У закладок"), priority), "rb1");
    rb2 = named(new QRadioButton(QStringLiteral("У точек активных пользовательских векторных карт"), priority), "rb2");
    pr->addWidget(rb1);
    pr->addWidget(rb2);
    left->addWidget(priority);
    left->addStretch();

    auto* recent = new QWidget(page);
    auto* r = new QHBoxLayout(recent);
    r->setContentsMargins(0, 0, 0, 0);
    rbPoints1 = named(new QRadioButton(QStringLiteral("Все точки"), recent), "rbPoints1");
    rbPoints2 = named(new QRadioButton(QStringLiteral("точки за последние"), recent), "rbPoints2");
    spPoints = spin("spPoints", 1, 1000000000, recent);
    r->addWidget(rbPoints1);
    r->addWidget(rbPoints2);
    r->addWidget(spPoints);
    r->addWidget(new QLabel(QStringLiteral("суток"), recent));
    right->addWidget(recent);
    // Both buttons need the connection: choosing rbPoints1 unchecks rbPoints2, but that emits no
    // clicked signal from rbPoints2.
    connect(rbPoints1, &QRadioButton::clicked, this, [this] { rbPoints2Click(); });
    connect(rbPoints2, &QRadioButton::clicked, this, [this] { rbPoints2Click(); });
    chControl_polygon = check("chControl_polygon", QStringLiteral("Осуществлять контроль на выход за переделы"), page, right);
    // Using clicked rather than toggled also prevents re-entry: chContr2Click may untick
    // chPolygons itself, and that change does not call it again.
    for (QCheckBox* box : {chContr1, chContr2, chPolygons, chWiki, chYandex, chControl_polygon})
        connect(box, &QCheckBox::clicked, this, [this] { chContr2Click(); });
    // The literals are UTF-8 bytes in plain char strings, so they need fromUtf8; a Latin-1
    // conversion would garble the Cyrillic. Each line is a separate label and gets its own number
    // for translation.
    for (const char* line : {"примитива карты (или закладки). При обнаружении", "неконтрольной точки формируется тревожное ",
                             "сообщение (при включеных", "охранных функциях программы)."})
        right->addWidget(new QLabel(QString::fromUtf8(line), page));
    auto* settlements = new QGroupBox(QStringLiteral(" Расчет по справочнику населенных пунктов "), page);
    auto* s = new QVBoxLayout(settlements);
    spinRow("spContr2", QStringLiteral("Радиус для расчета: "), QStringLiteral("километров"), 1, 100, settlements, s);
    btCalcContr2 = named(new QPushButton(QStringLiteral("Пересчитать все НЕконтрольные точки"), settlements), "btCalcContr2");
    s->addWidget(btCalcContr2);
    connect(btCalcContr2, &QPushButton::clicked, this, [this] { btCalcContr2Click(); });
    right->addWidget(settlements);
    btCalcContr = named(new QPushButton(QStringLiteral("Пересчитать контрольные точки"), page), "btCalcContr");
    right->addWidget(btCalcContr);
    connect(btCalcContr, &QPushButton::clicked, this, [this] { btCalcContrClick(); });
    // The waiting panel of the settlements computation.
    panel = named(new QFrame(page), "panel");
    panel->setFrameShape(QFrame::Panel);
    auto* w = new QVBoxLayout(panel);
    w->addWidget(named(new QLabel(QStringLiteral("Подождите!!!"), panel), "lbWait"));
    w->addWidget(named(new QLabel(QStringLiteral("Идёт расчёт контрольных точек..."), panel), "lbWaitText"));
    TeButton2 = named(new QPushButton(QStringLiteral("Прервать расчет..."), panel), "TeButton2");
    w->addWidget(TeButton2);
    connect(TeButton2, &QPushButton::clicked, this, [this] { TeButton2Click(); });
    // A hidden widget takes no room in the layout, so the column closes up until btCalcContr2Click
    // shows the panel.
    panel->hide();
    right->addWidget(panel);
    right->addStretch();
    right->addWidget(applyButton("TeButton3", page), 0, Qt::AlignRight);
    return page;
}

void TfmSetGPS::cbTimeChange()
{
    // Depends on the current index alone, so it can be repeated at any time once mainPage has run.
    spTime->setEnabled(selectSecondsEnabled(cbTime->currentIndex()));
}

void TfmSetGPS::rbPoints2Click()
{
    // A disabled edit keeps its number, and readControl still returns it.
    spPoints->setEnabled(rbPoints2->isChecked());
}

// With chContr1 ticked and chContr2 not, rbb1 and rbb2 are enabled, rb1 and rb2 are disabled, and
// chPolygons is disabled and cleared.
void TfmSetGPS::chContr2Click()
{
    rb1->setEnabled(chContr1->isChecked() && chContr2->isChecked());
    rb2->setEnabled(chContr1->isChecked() && chContr2->isChecked());
    rbb1->setEnabled(chContr1->isChecked());
    rbb2->setEnabled(chContr1->isChecked());
    chPolygons->setEnabled(chContr2->isChecked());
    // Unlike the radio buttons, which keep their choice while disabled, the polygon box loses its
    // tick. Ticking chContr2 again enables it but does not bring the tick back.
    if (!chPolygons->isEnabled())
        chPolygons->setChecked(false);
}

void TfmSetGPS::btCalcContrClick()
{
    const int answer = app_.balloon.ask(restr(1331), restr(1332), BalloonKind::Confirmation, BalloonButtons::YesNo);
    if (!MessageBalloon::confirmed(answer))
        return;
    // No asker is passed, so nothing reports back to this dialog and it can close right away.
    seams_.analysis.refresh_control_points(false);
    accept();
}

void TfmSetGPS::btCalcContr2Click()
{
    const int answer = app_.balloon.ask(restr(1333), restr(1334), BalloonKind::Confirmation, BalloonButtons::YesNo);
    if (!MessageBalloon::confirmed(answer))
        return;
    // The panel, the button and the break flag are set before the computation is started. An
    // answer arriving during the call would otherwise have its clean-up undone by these lines.
    panel->show();
    btCalcContr2->setEnabled(false);
    // Cleared for each run, so that a stop requested in an earlier one does not carry over.
    app_.session.ctrlCalcBreak = false;
    // The panel and the disabled button stay until the computation answers.
    seams_.analysis.calc_control_points(this, this);
}

// Undoes the two visible changes made by btCalcContr2Click, so that a new run can be started.
void TfmSetGPS::settlementPointsEnded()
{
    btCalcContr2->setEnabled(true);
    panel->hide();
}

// Only raises the flag. The panel stays up and the start button stays disabled until
// settlementPointsEnded is called.
void TfmSetGPS::TeButton2Click()
{
    app_.session.ctrlCalcBreak = true;
}

// An invalid QVariant means "no value". It is returned for an unknown name, a widget of the wrong
// type and a kind not handled here, so the caller can tell these from a real 0 or false.
QVariant TfmSetGPS::readControl(const QString& name, int kind) const
{
    // The search is recursive, so controls on pages not currently shown are found as well.
    QObject* o = findChild<QObject*>(name);
    if (!o)
        return QVariant();
    switch (ControlKind(kind)) {
    case ControlKind::Check:
    case ControlKind::Radio:
        // QAbstractButton is the common base of check boxes and radio buttons, so one cast serves
        // both kinds.
        if (auto* b = qobject_cast<QAbstractButton*>(o))
            return b->isChecked();
        return QVariant();
    case ControlKind::Number:
        if (auto* s = qobject_cast<QSpinBox*>(o))
            return s->value();
        return QVariant();
    case ControlKind::Index:
        // An index of -1 means nothing is selected and is reported as no value, distinct from the
        // first entry, 0.
        if (auto* c = qobject_cast<QComboBox*>(o))
            return c->currentIndex() >= 0 ? QVariant(c->currentIndex()) : QVariant();
        return QVariant();
    case ControlKind::Colour:
        // A swatch whose colour was never set gives an invalid value here, while colour() would
        // give 0.
        return o->property("colour");
    default:
        return QVariant();
    }
}

// The copy comes first so that saving and redrawing work with the new values. Closing the dialog
// any other way skips the copy and leaves the settings as they were, except for swatch colours.
void TfmSetGPS::TeButton4Click()
{
    copyTrackSettings(*this, settings_);
    seams_.shell.save_params();
    seams_.map.clear_image();
    seams_.map.refresh_screen();
    accept();
}

void TfmSetGPS::swatchClick(ColourSwatch* swatch, qint32 Settings::*setting)
{
    // An empty chooseColour counts as a cancel: neither the swatch nor the setting changes.
    const std::optional<QColor> chosen = chooseColour ? chooseColour(windowColour(swatch->colour())) : std::nullopt;
    if (!chosen)
        return;
    const qint64 value = windowValue(*chosen);
    swatch->setColour(value);
    // Written and saved at once, so closing the dialog without applying does not take the colour
    // back. The map is not redrawn from here.
    settings_.*setting = qint32(value);
    seams_.shell.save_params();
}

}  // namespace corvane
