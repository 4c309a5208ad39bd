/*
 * Edits the host's drawing style in place and manages the named profiles that can be copied into
 * it. A control's signal writes its value into host->drawStyle(), then asks the host to refresh;
 * showStyle() goes the other way with those signals blocked, so showing a style does not write it
 * back. Profile requests follow a second path: ask() records a ticket, answered() accepts the
 * matching reply and showRows() replaces the list. One request is awaited at a time, and a list
 * wanted meanwhile is remembered in readAgain_. Without a host the controls change nothing.
 */
#include "geo/windows/tfmusergraph.h"

#include "geo/primitive_art.h"
#include "geo/primitive_drawing.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace corvane {
namespace {

// The white ground stays visible through a translucent colour or between the lines of a hatch, so
// the button shows how the fill looks on white.
QIcon swatch(const QBrush& brush)
{
    QPixmap pm(25, 25);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 0, 25, 25), brush);
    return QIcon(pm);
}

// The number given is the same one stored in contour_dash, so the sample is drawn with the pen
// style that number selects.
QIcon dashSample(int dash)
{
    QPixmap pm(48, 12);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(primitivePen(Qt::black, 2, quint8(dash)));
    p.drawLine(0, 6, 47, 6);
    return QIcon(pm);
}

// The position in this list is what transparencyOfIndex() and indexOfTransparency() work with:
// "Нет" is 0 and "30%" is 3. Both the line and the fill boxes use it, so a step added or moved
// here must be matched in those two functions.
QStringList alphaSteps()
{
    return {QStringLiteral("Нет"), QStringLiteral("10%"), QStringLiteral("20%"), QStringLiteral("30%"),
            QStringLiteral("40%"), QStringLiteral("50%"), QStringLiteral("60%"), QStringLiteral("70%"),
            QStringLiteral("80%"), QStringLiteral("90%"), QStringLiteral("100%")};
}

}  // namespace

TfmUserGraph::TfmUserGraph(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmUserGraph"));
    setWindowTitle(QStringLiteral("Пользовательский профиль"));
    auto* layout = new QVBoxLayout(this);

    auto* profiles = new QHBoxLayout;
    cbProfile = new QComboBox(this);
    cbProfile->setObjectName(QStringLiteral("cbProfile"));
    cbProfile->setIconSize(QSize(48, 24));
    cbProfile->setMinimumWidth(200);
    profiles->addWidget(cbProfile, 1);
    btAdd = new QToolButton(this);
    btAdd->setObjectName(QStringLiteral("btAdd"));
    btAdd->setText(QStringLiteral("+"));
    btAdd->setToolTip(QStringLiteral("Добавить профиль в справочник"));
    profiles->addWidget(btAdd);
    btDel = new QToolButton(this);
    btDel->setObjectName(QStringLiteral("btDel"));
    btDel->setText(QStringLiteral("−"));
    btDel->setToolTip(QStringLiteral("Удалить профиль из справочника"));
    profiles->addWidget(btDel);
    layout->addLayout(profiles);

    layout->addLayout(buildStyleForm());

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connectStyle();
    // No other profile request while one runs.
    connect(&awaited_, &AwaitedAnswer::waitingChanged, this, [this](bool waiting) {
        // Only the two buttons that send requests are disabled. The style fields and the choice of
        // a profile already read work on local data and stay usable.
        btAdd->setEnabled(!waiting);
        btDel->setEnabled(!waiting);
    });
}

// The style fields: lines, fill, label size.
QFormLayout* TfmUserGraph::buildStyleForm()
{
    auto* form = new QFormLayout;
    const auto colourButton = [this](const char* name, const QString& hint) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setIconSize(QSize(25, 25));
        return b;
    };
    imContour_color = colourButton("imContour_color", QStringLiteral("Цвет линий"));
    form->addRow(QStringLiteral("Цвет линий"), imContour_color);
    spContour_width = new QSpinBox(this);
    spContour_width->setObjectName(QStringLiteral("spContour_width"));
    // A style may hold a width beyond this range. The spin box then shows the nearest limit, 50
    // for a width of 80, while the style keeps 80 until the user edits the field.
    spContour_width->setRange(0, 50);
    form->addRow(QStringLiteral("Толщина линий"), spContour_width);
    cbContour_dash = new QComboBox(this);
    cbContour_dash->setObjectName(QStringLiteral("cbContour_dash"));
    cbContour_dash->setIconSize(QSize(48, 12));
    const QStringList dashes = {QStringLiteral("Solid"),       QStringLiteral("Round dot"),
                                QStringLiteral("Square dots"), QStringLiteral("Dash"),
                                QStringLiteral("Dash dots"),   QStringLiteral("Long dash"),
                                QStringLiteral("Long dash dot"), QStringLiteral("Long dash dot dot")};
    // The item's index is the dash value itself: "Dash" is fourth, so choosing it stores 3.
    // Changing the order of the names would change what stored styles mean.
    for (int i = 0; i < dashes.size(); ++i)
        cbContour_dash->addItem(dashSample(i), dashes[i]);
    form->addRow(QStringLiteral("Стиль линий"), cbContour_dash);
    cbContour_alpha = new QComboBox(this);
    cbContour_alpha->setObjectName(QStringLiteral("cbContour_alpha"));
    cbContour_alpha->addItems(alphaSteps());
    form->addRow(QStringLiteral("Прозрачность линий"), cbContour_alpha);
    imPaint_color = colourButton("imPaint_color", QStringLiteral("Цвет заливки"));
    form->addRow(QStringLiteral("Цвет заливки"), imPaint_color);
    imPaint_hatch = colourButton("imPaint_hatch", QStringLiteral("Текстура заливки"));
    form->addRow(QStringLiteral("Текстура заливки"), imPaint_hatch);
    cbPaint_alpha = new QComboBox(this);
    cbPaint_alpha->setObjectName(QStringLiteral("cbPaint_alpha"));
    cbPaint_alpha->addItems(alphaSteps());
    form->addRow(QStringLiteral("Прозрачность заливки"), cbPaint_alpha);
    spFont_Size = new QSpinBox(this);
    spFont_Size->setObjectName(QStringLiteral("spFont_Size"));
    spFont_Size->setRange(7, 72);
    form->addRow(QStringLiteral("Размер шрифта надписи на данном масштабе:"), spFont_Size);
    return form;
}

// The profile buttons, and every style field written into the host's
// style as it changes.
void TfmUserGraph::connectStyle()
{
    // The activated signal comes from a user's choice and not from setCurrentIndex(), so filling
    // the list does not apply a profile. It also comes when the current entry is chosen again,
    // which reapplies that profile over later edits.
    connect(cbProfile, &QComboBox::activated, this, &TfmUserGraph::chooseProfile);
    connect(btAdd, &QToolButton::clicked, this, &TfmUserGraph::addProfileClick);
    connect(btDel, &QToolButton::clicked, this, &TfmUserGraph::deleteProfileClick);
    // One picker serves both colours. The colour dialog starts at the present colour, and Cancel
    // leaves the style untouched. Only red, green and blue are copied back, because the
    // transparency has its own box and must survive a change of colour.
    const auto pickColour = [this](bool contour) {
        if (!host)
            return;
        PrimitiveColour& c = contour ? host->drawStyle().contour : host->drawStyle().fill;
        QColor colour(c.r, c.g, c.b);
        if (!host->chooseColour(colour))
            return;
        c.r = quint8(colour.red());
        c.g = quint8(colour.green());
        c.b = quint8(colour.blue());
        changed();
    };
    connect(imContour_color, &QToolButton::clicked, this, [pickColour] { pickColour(true); });
    connect(imPaint_color, &QToolButton::clicked, this, [pickColour] { pickColour(false); });
    connect(imPaint_hatch, &QToolButton::clicked, this, [this] {
        int fill = 0;
        if (!host || !host->chooseFill(fill))
            return;
        // The field is one byte, so the value is limited before the cast; 300 becomes 255 instead
        // of wrapping round to 44.
        host->drawStyle().paint_hatch = quint8(std::clamp(fill, 0, 255));
        changed();
    });
    connect(spContour_width, &QSpinBox::valueChanged, this, [this](int v) {
        if (host) {
            host->drawStyle().contour_width = quint16(v);
            changed();
        }
    });
    connect(cbContour_dash, &QComboBox::currentIndexChanged, this, [this](int i) {
        // A combo box reports index -1 when it has no current entry, which must not be cast into
        // the unsigned field.
        if (host && i >= 0) {
            host->drawStyle().contour_dash = quint8(i);
            changed();
        }
    });
    connect(cbContour_alpha, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (host && i >= 0) {
            host->drawStyle().contour.a = quint8(transparencyOfIndex(i));
            changed();
        }
    });
    connect(cbPaint_alpha, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (host && i >= 0) {
            host->drawStyle().fill.a = quint8(transparencyOfIndex(i));
            changed();
        }
    });
    connect(spFont_Size, &QSpinBox::valueChanged, this, [this](int v) {
        if (host) {
            host->drawStyle().font_size = quint16(v);
            changed();
        }
    });
}

// Called after the style has been written, since the host reads the new values from it. The host's
// refresh may come back through showStyle(), whose signal blockers keep that from becoming a loop.
void TfmUserGraph::changed()
{
    if (host)
        host->refresh_params_obj();
}

// Only marks the list as outdated; the reading is left to showEvent(), so the type should be set
// before the dialog is shown. The mark is not taken back: going from 1 to 2 and back to 1 while
// hidden still causes one read.
void TfmUserGraph::setProfileType(int type)
{
    if (type != type_)
        reload_ = true;
    type_ = type;
}

void TfmUserGraph::showEvent(QShowEvent* event)
{
    if (reload_) {
        // Cleared before the request, because a failed read sets it again in answered() to have
        // the next show try once more.
        reload_ = false;
        refreshProfiles();
    }
    QDialog::showEvent(event);
}

// Replaces the store, or detaches it when null. The old store's signal is disconnected and its
// ticket dropped before the new one is connected, so a late answer from the old store can't be
// taken for one from the new.
void TfmUserGraph::setStore(StyleProfilesStore* store)
{
    if (store_)
        disconnect(store_, nullptr, this, nullptr);
    awaited_.drop();
    store_ = store;
    if (store_)
        connect(store_, &StyleProfilesStore::answered, this, &TfmUserGraph::answered);
}

void TfmUserGraph::refreshProfiles()
{
    // showRows() records the current type even for an empty list, so this clears once per change
    // of type. It comes before the checks below, so that profiles of the wrong type can't be
    // chosen even when no read can be started.
    if (shownType_ != type_) {
        // The profiles of the other type do not apply to this one.
        showRows({});
    }
    if (!host || !store_)
        return;
    // The request running answers first; the list is asked after it.
    if (waiting()) {
        // A flag and not a counter: three calls during one deletion lead to a single read after
        // its answer.
        readAgain_ = true;
        return;
    }
    ask(store_->read(type_));
}

// The ticket lets answered() tell the reply to this dialog's request from any other signal of the
// store.
void TfmUserGraph::ask(quint64 ticket)
{
    awaited_.await(ticket);
}

// Handles the reply to a change or a read. A change can succeed while the reading that follows it
// fails: then rowsError is reported, the old rows stay and reload_ is set. Rows are shown only if
// their type is still the current one, so a list of type 1 arriving after a switch to 2 is
// discarded. readAgain_ is cleared as it is tested, so a list asked for meanwhile is requested
// once.
void TfmUserGraph::answered(quint64 ticket, const StyleProfilesAnswer& answer)
{
    // A ticket that is not the awaited one, or was dropped by setStore(), ends here without a
    // message or a change.
    if (!awaited_.take(ticket))
        return;
    // One message per request: the change's failure, or else the list's.
    if (!answer.ok) {
        if (host)
            host->profileError(answer.error);
    } else if (answer.reread && !answer.rowsRead) {
        if (host)
            host->profileError(answer.rowsError);
    }
    if (answer.reread && !answer.rowsRead)
        reload_ = true;  // read again at the next show
    // A failed read keeps what is shown: an empty list would pass for no
    // profiles.
    if (answer.reread && answer.rowsRead && answer.typ == type_)
        showRows(answer.rows);
    // Asked for the list meanwhile, or the type changed while the dialog
    // shows: the list of the type now.
    if (std::exchange(readAgain_, false) || (answer.typ != type_ && !reload_))
        refreshProfiles();
}

// Keeps rows_ and the combo box in the same order, since chooseProfile() and deleteProfileClick()
// use the box's index directly in rows_. The first entry becomes current without being applied to
// the style.
void TfmUserGraph::showRows(const std::vector<ProfileRow>& rows)
{
    const QSignalBlocker block(cbProfile);
    cbProfile->clear();
    rows_ = rows;
    shownType_ = type_;
    for (const ProfileRow& r : rows_)
        cbProfile->addItem(QIcon(QPixmap::fromImage(profilePreview(r, type_))), r.pname);
    if (!rows_.empty())
        cbProfile->setCurrentIndex(0);
}

// Brings the controls in line with a style without changing it. The five blockers cover the
// controls whose change signals write into the host's style; the three picture buttons need none,
// as setting an icon causes no click.
void TfmUserGraph::showStyle(const DrawStyle& s)
{
    const QSignalBlocker b1(spContour_width), b2(spFont_Size), b3(cbContour_alpha), b4(cbPaint_alpha),
        b5(cbContour_dash);
    const QColor contour = primitiveColour(s.contour);
    const QColor paint = primitiveColour(s.fill);
    imContour_color->setIcon(swatch(contour));
    imPaint_color->setIcon(swatch(paint));
    // Texture fills are numbered in one continuous range and drawn from an image, counted from the
    // start of the range: kFirstTextureFill + 2 takes texture 2. Other values become a brush made
    // from the hatch number and both colours.
    if (s.paint_hatch >= kFirstTextureFill && s.paint_hatch <= kLastTextureFill) {
        QPixmap pm(25, 25);
        pm.fill(Qt::white);
        QPainter p(&pm);
        p.drawImage(4, 4, fillTexture(s.paint_hatch - kFirstTextureFill));
        p.end();
        imPaint_hatch->setIcon(QIcon(pm));
    } else {
        imPaint_hatch->setIcon(swatch(fillBrush(s.paint_hatch, contour, paint)));
    }
    spContour_width->setValue(s.contour_width);
    spFont_Size->setValue(s.font_size);
    cbContour_alpha->setCurrentIndex(indexOfTransparency(s.contour.a));
    cbPaint_alpha->setCurrentIndex(indexOfTransparency(s.fill.a));
    // A dash number past the end of the list is shown as the first entry. With eight entries a
    // stored 9 appears as "Solid", but the style keeps 9 until another entry is picked.
    cbContour_dash->setCurrentIndex(s.contour_dash < cbContour_dash->count() ? s.contour_dash : 0);
}

// Copies the row into the host's live style, then has it shown everywhere, and puts the profile's
// name into the note text. An index outside the rows is ignored, which covers an empty list.
void TfmUserGraph::chooseProfile(int index)
{
    if (!host || index < 0 || index >= int(rows_.size()))
        return;
    const ProfileRow& r = rows_[size_t(index)];
    applyProfile(r, host->drawStyle());
    host->refresh_params_obj();
    host->setNoteText(r.pname);
}

// Saves the current style under a name the user gives; cancelling the name sends nothing. The font
// size is passed separately and comes from the spin box, so it lies within 7 to 72. The waiting
// check holds for direct calls too, which the disabled button would not stop.
void TfmUserGraph::addProfileClick()
{
    if (!host || !store_ || waiting())
        return;
    QString name;
    if (!host->chooseProfileName(name))
        return;
    // The list stays as read when the statement fails.
    ask(store_->add(name, host->drawStyle(), spFont_Size->value(), type_));
}

void TfmUserGraph::deleteProfileClick()
{
    const int index = cbProfile->currentIndex();
    if (!host || !store_ || waiting() || rows_.empty() || index < 0 || index >= int(rows_.size()))
        return;
    // A copy, not a reference: it stays valid if the list is replaced while the question is open.
    const ProfileRow r = rows_[size_t(index)];
    if (host->confirm(QStringLiteral("Вы уверены?"), QStringLiteral("Удалить профиль \"") + r.pname + QStringLiteral("\"?"))) {
        // The list stays as read when the statement fails.
        ask(store_->remove(r.id, type_));
        return;
    }
    // Reached when the user answers No: nothing is deleted, but the list is read afresh.
    refreshProfiles();
}

}  // namespace corvane
