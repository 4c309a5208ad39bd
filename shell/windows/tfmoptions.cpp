/*
 * Moves option values between the settings and the widgets and keeps dependent controls in step
 * with their switches. On show, the settings pass through optionValuesFromSettings and setValues
 * into the widgets, and refreshDependents then derives what is visible and enabled. On Apply,
 * values() collects the widgets again and the applier decides whether the dialog closes, reaching
 * the program through AppOptionsShell. Some actions, such as the colour swatches and the message
 * counter, write to the settings at once and do not wait for Apply. The App and the tool pointers
 * may be null, and the handlers that need them then do nothing.
 */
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

TfmOptions::TfmOptions(QWidget* parent) : QDialog(parent)
{
    // With another parent, or none, the cast gives null and app_ stays null.
    if (auto* main = qobject_cast<TForm1*>(parent))
        app_ = &main->app();
    build();
}

TfmOptions::TfmOptions(App& app, QWidget* parent) : QDialog(parent), app_(&app)
{
    build();
}

TfmOptions::~TfmOptions() = default;

namespace {

// What Apply asks of the shell, over the App and its main window.
class AppOptionsShell : public OptionsShell {
public:
    // Holds references only, so the App and the dialog must outlive it; the dialog owns it through
    // shellPart_.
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
        // Form1 can be null, in which case the switch has no window to act on and is skipped.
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

// The tools are kept as a bare pointer and not owned. Passing null withdraws them and disables the
// four buttons again.
void TfmOptions::setBaseTools(OptionsBases* tools)
{
    baseTools_ = tools;
    for (QPushButton* b : {btCreateBase, btCopyBase, btRestoreBase, TeButton4})
        b->setEnabled(tools != nullptr);
}

// Unlike setBaseTools this leaves the buttons' state alone; the click handlers test the pointer
// themselves.
void TfmOptions::setServiceTools(OptionsService* tools) { serviceTools_ = tools; }

// Calls must come in pairs, false and then true, because each disabling call records the current
// state over the previous record.
void TfmOptions::setServiceButtons(bool enabled)
{
    // Disabled for the exchange, then back as the source table left them.
    static const char* const kEnabledBefore = "enabledBeforeExchange";
    for (QPushButton* b : {btChange, blClean, btCount, btDemo}) {
        if (!enabled) {
            b->setProperty(kEnabledBefore, b->isEnabled());
            b->setEnabled(false);
        } else {
            // A button that was disabled before the exchange stays disabled: its stored false is
            // what is put back here.
            b->setEnabled(b->property(kEnabledBefore).toBool());
        }
    }
}

void TfmOptions::blCleanClick()
{
    if (!serviceTools_)
        return;
    // The exchange runs inside the call, so the buttons stay disabled exactly until it returns.
    setServiceButtons(false);
    serviceTools_->blCleanClick();
    setServiceButtons(true);
}

void TfmOptions::btChangeClick()
{
    // Permission is asked before the window opens, so nobody fills in fields for a change that
    // would be refused.
    if (!serviceTools_ || !serviceTools_->changeAllowed())
        return;
    // Stays empty when the user cancels, which ends the handler before any button is disabled.
    std::optional<CredentialChange> change;
    if (askCredentials) {
        change = askCredentials();
    } else {
        // The program's window (translated with the others), else one of our own.
        TfmChangePassword* shown = app_ ? app_->forms.fmChangePassword.data() : nullptr;
        // Lives only to the end of this branch, so the texts are copied into the change before the
        // window is destroyed.
        std::unique_ptr<TfmChangePassword> own;
        if (!shown) {
            own = std::make_unique<TfmChangePassword>(app_ ? &app_->settings : nullptr, this);
            shown = own.get();
        }
        TfmChangePassword& dialog = *shown;
        if (dialog.exec() == QDialog::Accepted) {
            // Both halves of each repeated pair are passed on; they are not compared here.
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
    // The two fields are read again from the settings, so they do not go on showing the replaced
    // login and password.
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
    // Text that is not a number, or a number equal to the stored one, ends here without a
    // question.
    if (!ok || value == app_->settings.lastMessageId)
        return;
    if (!MessageBalloon::confirmed(
            app_->balloon.ask(restr(1179), restr(1180), BalloonKind::Warning, BalloonButtons::YesNo)))
        return;
    // Reached only after a confirmed warning. The counter is saved at once, so leaving the dialog
    // with Cancel does not undo it.
    app_->settings.lastMessageId = qint64(value);
    app_->seams.shell.save_params();
    app_->balloon.ask(restr(1181), restr(1182), BalloonKind::Information, BalloonButtons::Ok);
}

// Needs app_ and applier_ already set. The applier gets a bare pointer while shellPart_ keeps the
// ownership.
void TfmOptions::wireApp()
{
    shellPart_ = std::make_unique<AppOptionsShell>(*app_, *this);
    applier_->parts.shell = shellPart_.get();
}

void TfmOptions::markFellBack(const QList<OptionFieldError>& fields)
{
    for (const OptionFieldError& f : fields)
        if (QWidget* w = control(f.control)) {
            // The original hint is stored only for a field not yet marked. If a second Apply marks
            // the same field again, its tooltip is already the error text, and storing that would
            // lose the real hint.
            if (!w->property("fellBack").toBool())
                w->setProperty("hintBefore", w->toolTip());
            w->setProperty("fellBack", true);
            w->setToolTip(f.text);
            w->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid #d00000; }"));
        }
    // With several fields marked, only the first one's page is opened.
    if (!fields.isEmpty())
        showPageOf(control(fields.first().control));
}

void TfmOptions::clearFellBack()
{
    // The marked fields are not listed anywhere, so the whole option table is walked and the
    // fellBack property tells which ones to reset.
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
    // isAncestorOf looks through nested groups, so the page is found however deep the control
    // sits. Focus follows the page switch, when the field can be seen.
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

// A table entry without a widget is left out of the result, so a reader must allow for missing
// names.
OptionValues TfmOptions::values() const
{
    OptionValues out;
    for (const OptionControl& c : optionControls()) {
        QWidget* w = control(c.name);
        if (!w)
            continue;
        // The type of the value follows the widget: bool for check boxes and checkable groups,
        // text for edits, int for spin boxes. A combo box depends on the table: with its third
        // item chosen, ComboIndex gives 2 and another kind gives the item's text. A widget of some
        // other type leaves an invalid QVariant.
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

// Names missing from the values, and names without a widget, leave things as they are, so a
// partial set can be applied.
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
            // An editable box keeps text that is not among its items. In a fixed list findText
            // returns -1 for such text, and the box ends with nothing selected.
            if (c.kind == OptionKind::ComboIndex)
                combo->setCurrentIndex(v.toInt());
            else if (combo->isEditable())
                combo->setCurrentText(v.toString());
            else
                combo->setCurrentIndex(combo->findText(v.toString()));
        }
    }
    // Runs after the whole loop because the dependent states read several controls, which have to
    // hold their new values first.
    refreshDependents();
}

void TfmOptions::restoreFromSettings()
{
    if (!app_)
        return;
    setValues(optionValuesFromSettings(app_->settings));
    // The swatches are labels, which setValues does not handle, so they are painted separately.
    // The cast keeps the bits of the signed setting: -1 becomes 0xFFFFFFFF.
    paintSwatch(imCenterPaint, quint32(app_->settings.centerFillColor));
    paintSwatch(imCenterBorder, quint32(app_->settings.centerBorderColor));
}

void TfmOptions::setBases(const QStringList& bases)
{
    // Taken before clear() empties the box. If the box is editable, the name survives even when
    // the new list lacks it.
    const QString current = cbBase_name->currentText();
    cbBase_name->clear();
    cbBase_name->addItems(bases);
    cbBase_name->setCurrentText(current);
}

// Returns the listed items only; a name merely typed into the box is not among them.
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
    // Runs before the base handler, so the fields are filled by the time the dialog handles its
    // own showing.
    FormShow();
    QDialog::showEvent(event);
}

void TfmOptions::FormShow()
{
    clearFellBack();
    // Receivers must be connected directly: they then run inside this emit, and the layout is in
    // the settings before save_params below writes them.
    emit windowLayoutWanted();
    if (app_) {
        app_->seams.shell.save_params();
        restoreFromSettings();
        edCount->setText(QString::number(app_->settings.lastMessageId));
        const DataSource source = app_->settings.source();
        // A source that is not known leaves the box with nothing selected.
        cbSourceData->setCurrentIndex(isKnown(source) ? toInt(source) : -1);
    }
    // Repeated here because without an App restoreFromSettings has not run and the presets would
    // keep their unaligned state.
    for (int n = 1; n <= 3; ++n)
        chFalseCrdClick(n);
    // Needed again after the restore, since cbSourceData was set only after restoreFromSettings
    // had called it.
    refresh_src();
    // The archives of old messages as the folder holds them now.
    if (archiveTools_)
        archiveTools_->refresh_olds();
}

// The outcome is also returned, because Restart closes the dialog as rejected and exec() alone
// could not tell it from Cancel. Without an applier the dialog stays open and nothing is applied.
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
        // When the apply is held back by field errors, the first faulty field is brought into view
        // and focused.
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
        // Label and control change together, so a hidden field leaves no caption behind.
        setShown(w, st.shown);
        setOn(w, st.enabled);
    }
    // A negative item means the source fixes no speed, and the user's choice stays. Item 0 is a
    // valid speed, hence the test for >= 0.
    if (const int speedItem = sourceKind(source).fixedComSpeedItem(); speedItem >= 0)
        cbComSpeed->setCurrentIndex(speedItem);
    if (objectDialogs_)
        objectDialogs_->adjustForSource(source);
}

// Ownership is shared with the caller. The dialogs are adjusted at the next refresh_src, not here.
void TfmOptions::setObjectDialogs(std::shared_ptr<ObjectDialogsSource> dialogs)
{
    objectDialogs_ = std::move(dialogs);
}

void TfmOptions::showLanguage(int index)
{
    // Refilling the list moves its current index; with signals blocked, that is not taken for the
    // user choosing a language.
    const QSignalBlocker quiet(cbLanguage);
    Language::instance().offerLanguages(cbLanguage);
    // An index past the end clears the selection: with four languages, 3 selects the last one and
    // 4 gives -1.
    cbLanguage->setCurrentIndex(index < cbLanguage->count() ? index : -1);
}

// Calls the click handlers directly, because a check box set to the value it already has emits no
// signal. refreshLoginEnabled comes after refresh_src so that its decision on the login fields is
// the final one.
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
    // value() returns null for a control without a caption and adds no entry to the hash.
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
    // The preset number completes the object names: 2 gives chFalseCrd2, grSat2 and so on. The
    // check box itself must exist, while the dependents may be missing.
    const QString s = QString::number(n);
    const bool on = findChild<QCheckBox*>(QStringLiteral("chFalseCrd") + s)->isChecked();
    for (const char* base : {"chFltSat", "grSat", "chFltNotStarter"})
        if (QWidget* w = control(QLatin1String(base) + s))
            w->setVisible(on);
}

// Governs only whether the satellite fields are enabled; their visibility belongs to
// chFalseCrdClick, so the two switches do not disturb each other.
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
    // A cancelled choice returns no path and the field keeps its text.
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
    // Turning the proxy off also clears the authorisation tick, so it is not back when the proxy
    // is turned on again.
    if (!on)
        auth->setChecked(false);
    auth->setEnabled(on);
    // Called explicitly because setEnabled emits no toggle signal, and last because it reads the
    // enabled state just set. Proxy off gives a disabled, unticked box, and the user and password
    // fields go off with it.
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
        // Tag 1 unticks and tag 2 inverts; 0 and other values leave this default and tick the row.
        Qt::CheckState state = Qt::Checked;
        if (tag == 1)
            state = Qt::Unchecked;
        else if (tag == 2)
            state = item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked;
        item->setCheckState(0, state);
    }
}

// Rebuilds the list from nothing, so earlier ticks and the current row are lost.
void TfmOptions::showOldList(const QVector<QStringList>& rows)
{
    lbOld->clear();
    for (int i = 0; i < rows.size(); ++i) {
        auto* item = new QTreeWidgetItem(lbOld, rows[i]);
        item->setCheckState(0, Qt::Unchecked);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // Rows 0, 2, 4 are white and rows 1, 3, 5 light blue, over the three columns.
        const QColor colour = i % 2 == 1 ? QColor(196, 227, 253) : QColor(Qt::white);
        for (int c = 0; c < 3; ++c)
            item->setBackground(c, colour);
    }
}

QStringList TfmOptions::tickedOlds() const
{
    QStringList names;
    for (int i = 0; i < lbOld->topLevelItemCount(); ++i)
        if (lbOld->topLevelItem(i)->checkState(0) == Qt::Checked)
            names << lbOld->topLevelItem(i)->text(0);
    return names;
}

QString TfmOptions::currentOld() const
{
    // Without a current row the result is an empty name, so callers must be ready for one.
    const QTreeWidgetItem* item = lbOld->currentItem();
    return item ? item->text(0) : QString();
}

void TfmOptions::showRestoring(const QString& caption, const QString& name)
{
    if (lb)
        lb->setText(caption);
    // Only the first row whose name matches exactly is selected. If there is none, the caption
    // still changes and the current row stays.
    for (int i = 0; i < lbOld->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* item = lbOld->topLevelItem(i); item->text(0) == name) {
            lbOld->setCurrentItem(item);
            lbOld->scrollToItem(item);
            break;
        }
}

void TfmOptions::lbOldColumnClick(int column)
{
    // Stored before the refresh, so the new column is in place when the rows are read again.
    // Clicking the same column twice just reloads the list.
    oldSortColumn = column;
    if (archiveTools_)
        archiveTools_->refresh_olds();
}

// Fills nothing by itself: the list is loaded at the next FormShow or column click.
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
    // The connection fields are hidden, not cleared, so values() still finds their text.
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
    // The note depends on the host, the port and the embedded switch together, so it must be
    // worked out again when one of them changes.
    lbTcpNote->setVisible(host && port && !chEmbedMysql->isChecked()
                          && localhostMeansTcp(host->text(), port->text()));
}

void TfmOptions::chCabClick()
{
    refreshLoginEnabled();
}

void TfmOptions::refreshLoginEnabled()
{
    // Only item 6 with chCab unticked turns the login fields off. Another item, or no selection
    // (-1), leaves them on whatever chCab says.
    const bool on = cbSourceData->currentIndex() != 6 || chCab->isChecked();
    setOn(edALogin, on);
    setOn(edAPassword, on);
}

void TfmOptions::paintSwatch(QLabel* image, quint32 bgr)
{
    // The picture takes the label's size at this moment, so the label must already have its final
    // size.
    QImage picture(image->size(), QImage::Format_ARGB32);
    draw_pic(picture, bgr);
    image->setPixmap(QPixmap::fromImage(picture));
    // Keeps the exact number beside the picture, so the colour can be read back without sampling
    // pixels.
    image->setProperty("colour", bgr);
}

// The member pointer lets both swatches share this code. A chosen colour goes into the settings
// and is saved at once, so a later Cancel of the options dialog does not take it back.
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

// Fills the two fields only; the settings are not touched here.
void TfmOptions::btDemoClick()
{
    edALogin->setText(QString::fromLatin1(kDemoLogin));
    edAPassword->setText(QString::fromLatin1(kDemoPassword));
}

// Only asks the map to redraw.
void TfmOptions::chBlocksClick()
{
    if (app_)
        app_->seams.map.refresh_screen();
}

}  // namespace corvane
