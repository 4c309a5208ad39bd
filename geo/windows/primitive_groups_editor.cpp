/*
 * Runs the requests of the groups dialog against a store that answers later by signal. A click
 * handler gathers its input, puts what the answer will need into an Asked and passes it to ask
 * with the store's ticket; answered matches the ticket and show picks the follow-up by step. One
 * request is awaited at a time, and asked_ holds the context of that one. An import also keeps a
 * CardsSide in cards_, which takes the store's progress signals until the answer comes. The dialog
 * can disappear while a form or an answer is awaited, so dialog_ is tested again before it is
 * used.
 */
#include "geo/windows/primitive_groups_editor.h"

#include "geo/cards_import_window.h"
#include "geo/kvq_file.h"
#include "geo/windows/tfmaddgrouppr.h"
#include "geo/windows/tfmgroupprimitives.h"
#include "geo/windows/tfmimport.h"
#include "map/object_tool_data.h"
#include "shell/app.h"
#include "platform/worker_call.h"
#include "shell/message_balloon.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace corvane {

namespace {

// Figures are told apart by their contents alone. A field added to Primitive has to be added here
// too, or withoutEach could take out a figure that differs only in that field.
bool samePrimitive(const Primitive& a, const Primitive& b)
{
    return a.vertices == b.vertices && a.contour == b.contour && a.fill == b.fill &&
           a.contour_width == b.contour_width && a.contour_dash == b.contour_dash &&
           a.paint_hatch == b.paint_hatch && a.m1 == b.m1 && a.m2 == b.m2 && a.object_type == b.object_type &&
           a.comment == b.comment && a.font_size == b.font_size && a.code == b.code;
}

// `figures` less one of each of `gone` (the first equal one).
std::vector<Primitive> withoutEach(std::vector<Primitive> figures, const std::vector<Primitive>& gone)
{
    // Each entry of `gone` removes at most one figure, so duplicates are counted: {A, A, B} less
    // {A} leaves {A, B}, and the order of the rest is kept.
    for (const Primitive& g : gone) {
        const auto it =
            std::find_if(figures.begin(), figures.end(), [&g](const Primitive& f) { return samePrimitive(f, g); });
        // A figure edited or deleted while the request ran no longer has an equal here. It is
        // skipped, and so the edited one stays in the result.
        if (it != figures.end())
            figures.erase(it);
    }
    return figures;
}

}  // namespace

// The import's modes from fmImport (without dialogs the defaults), its
// progress on the groups dialog there was at the start, its warnings in
// balloons. Once that dialog was closed (or is gone) before the answer, the
// answer only says a failure in the status log: the list is read when the
// dialog shows again, and the stored layer follows the change anyway.
class PrimitiveGroupsEditor::CardsSide final : public CardsImportWindow {
public:
    CardsSide(PrimitiveGroupsEditor& w, bool withDialogs)
        : w_(w), withDialogs_(withDialogs), dialog_(w.dialog_), shownAtStart_(dialog_ && dialog_->isVisible())
    {
    }
    // The store's answer: the list read after the import.
    void answered(const PrimitiveGroupsAnswer* answer) { answer_ = answer; }

    // False only when the user cancels the form. Returning true without writing `modes` leaves the
    // values the caller passed in.
    bool askModes(ImportModes& modes) override
    {
        auto* dialog = w_.app_.forms.fmImport.data();
        if (!dialog)
            return true;
        dialog->reset();
        if (!withDialogs_)
            return true;
        if (dialog->exec() != QDialog::Accepted)
            return false;
        modes = ImportModes{dialog->groupMode(), dialog->primitiveMode()};
        return true;
    }
    void showProgress(bool on) override
    {
        if (dialog_)
            dialog_->panell->setVisible(on);
    }
    void groupStarted(const QString& name, int index, int count) override
    {
        if (dialog_)
            dialog_->showImportGroup(name, index, count);
    }
    void primitiveStarted(const QString& comment, int index, int count) override
    {
        if (dialog_)
            dialog_->showImportPrimitive(comment, index, count);
    }
    void warn(const QString& text) override
    {
        // An import that started with no visible dialog never counts as closed, so its warnings
        // still come in balloons.
        if (closedMeanwhile())
            w_.app_.Memo_Lines_Add(text);
        else
            w_.warn(text);
    }
    void refreshList() override
    {
        // answer_ is null until imported() hands the answer over, so a refresh wanted before that
        // does nothing.
        if (answer_ && !closedMeanwhile())
            w_.showList(*answer_);
    }
    void completed() override
    {
        if (withDialogs_ && !closedMeanwhile())
            w_.app_.balloon.OperationComplete(QStringLiteral("Импорт карт Tarvisk"));
    }

private:
    // The dialog shown when the import was asked is closed or gone.
    bool closedMeanwhile() const { return shownAtStart_ && (!dialog_ || !dialog_->isVisible()); }

    PrimitiveGroupsEditor& w_;
    const bool withDialogs_;
    const QPointer<TfmGroupPrimitives> dialog_;
    // Computed from dialog_, so it must stay declared after it: members are initialised in the
    // order of declaration.
    const bool shownAtStart_;
    // Borrowed from the answer being handled. It is set and used within imported(), which also
    // destroys this object at its end.
    const PrimitiveGroupsAnswer* answer_ = nullptr;
};

// The store's signals are connected before the check for a dialog, so a request made without one,
// such as ImportCards, still gets its answer handled.
PrimitiveGroupsEditor::PrimitiveGroupsEditor(App& app, TfmGroupPrimitives* dialog, PrimitiveGroupsHost& host,
                                             QObject* parent)
    : QObject(parent), app_(app), host_(host), dialog_(dialog)
{
    connect(&store_, &PrimitiveGroupsStore::answered, this, &PrimitiveGroupsEditor::answered);
    // One place switches the controls: they go off when a request starts to be awaited and on
    // again when the wait ends.
    connect(&awaited_, &AwaitedAnswer::waitingChanged, this, [this](bool waiting) { enableAsking(!waiting); });
    // The signal carries no ticket, so awaitedImport decides whether there is an import to show it
    // on; otherwise it is dropped.
    connect(&store_, &PrimitiveGroupsStore::importGroup, this, [this](const QString& name, int index, int count) {
        if (CardsSide* side = awaitedImport())
            side->groupStarted(name, index, count);
    });
    connect(&store_, &PrimitiveGroupsStore::importPrimitive, this,
            [this](const QString& comment, int index, int count) {
                if (CardsSide* side = awaitedImport())
                    side->primitiveStarted(comment, index, count);
            });
    TfmGroupPrimitives* d = dialog;
    if (!d)
        return;
    // The box is connected below by clicked, which setChecked does not emit, so showing the stored
    // setting neither saves the settings nor reloads the presets.
    d->chTrans->setChecked(app_.settings.translucentPresets);
    connect(d, &TfmGroupPrimitives::shown, this, [this] { refresh_list(); });
    connect(d, &TfmGroupPrimitives::activeChanged, this, [this](qint64 id, bool active) {
        // Not asked (another request runs): the tick goes back to what the
        // table holds.
        if (!waiting()) {
            Asked a;
            a.step = Step::Active;
            a.id = id;
            a.active = active;
            // A ticket of 0 leaves waiting() false. The code then falls through to the line that
            // puts the tick back, just as when another request was already running.
            ask(store_.setActive(id, active), a, nullptr);
            if (waiting())
                return;
        }
        if (dialog_)
            dialog_->tickGroup(id, !active);
    });
    connect(d->btAddGroup, &QPushButton::clicked, this, [this] { btAddGroupClick(); });
    connect(d->btRenameGroup, &QPushButton::clicked, this, [this] { btRenameGroupClick(); });
    connect(d->btDeleteGroup, &QPushButton::clicked, this, [this] { btDeleteGroupClick(); });
    connect(d->btSave, &QPushButton::clicked, this, [this] { btSaveClick(); });
    connect(d->btLoad, &QPushButton::clicked, this, [this] { btLoadClick(); });
    connect(d->btExport, &QPushButton::clicked, this, [this] { btExportClick(); });
    connect(d->btImport, &QPushButton::clicked, this, [this] { btImportClick(); });
    connect(d->chTrans, &QCheckBox::clicked, this, [this](bool on) { chTransClick(on); });
}

// Defined here and not in the header because cards_ is a unique_ptr to CardsSide, which is a
// complete type only in this file.
PrimitiveGroupsEditor::~PrimitiveGroupsEditor() = default;

TfmGroupPrimitives* PrimitiveGroupsEditor::dialog() const
{
    return dialog_;
}

void PrimitiveGroupsEditor::warn(const QString& text)
{
    app_.balloon.ask(QString::fromUtf8(kTitleAttention), text, BalloonKind::Warning, BalloonButtons::Ok);
}

// The list is disabled along with the buttons, so neither the ticks nor the selection can be
// changed by hand during a request. chTrans stays enabled because it does not use the store.
void PrimitiveGroupsEditor::enableAsking(bool on)
{
    if (!dialog_)
        return;
    for (QWidget* w : {static_cast<QWidget*>(dialog_->btAddGroup), static_cast<QWidget*>(dialog_->btRenameGroup),
                       static_cast<QWidget*>(dialog_->btDeleteGroup), static_cast<QWidget*>(dialog_->btSave),
                       static_cast<QWidget*>(dialog_->btLoad), static_cast<QWidget*>(dialog_->btExport),
                       static_cast<QWidget*>(dialog_->btImport), static_cast<QWidget*>(dialog_->lbGroups)})
        w->setEnabled(on);
}

// The store has already been called when asked_ is filled, so this relies on the answer arriving
// later and not from inside that call. With a ticket of 0 the old asked_ is left alone.
void PrimitiveGroupsEditor::ask(quint64 ticket, const Asked& asked, QWidget* control)
{
    awaited_.setControl(control);
    awaited_.await(ticket);
    if (ticket)
        asked_ = asked;
}

void PrimitiveGroupsEditor::answered(quint64 ticket, const PrimitiveGroupsAnswer& answer)
{
    if (!awaited_.take(ticket))
        return;
    // asked_ is emptied before the follow-up starts. A request begun while show runs can then
    // store its own context without mixing with this one.
    show(std::exchange(asked_, Asked{}), answer);
}

// True means that the rows were read, even if no dialog is left to show them. Step::Active and
// loaded() use a false result to correct the tick by hand.
bool PrimitiveGroupsEditor::showList(const PrimitiveGroupsAnswer& answer)
{
    // Nothing ran (the connection did not open): the failure is said by
    // the step, the list stays.
    if (!answer.reread)
        return false;
    // A list that did not read stays as it was: an empty one would pass for
    // no groups.
    if (!answer.rowsRead) {
        warn(QStringLiteral("Список групп примитивов не прочитан: ") + answer.rowsError);
        return false;
    }
    if (dialog_)
        dialog_->setGroups(answer.rows);
    return true;
}

void PrimitiveGroupsEditor::show(const Asked& asked, const PrimitiveGroupsAnswer& answer)
{
    // List and Export return directly because they change no table. The other steps break out, to
    // reach the check that tells the host about a change made behind a closed dialog.
    switch (asked.step) {
    case Step::List:
        // The error is said here only when nothing was reread; otherwise showList reports a failed
        // read itself, and the user gets one warning instead of two.
        if (!answer.ok && !answer.reread)
            warn(QStringLiteral("Список групп примитивов не прочитан: ") + answer.error);
        else
            showList(answer);
        return;
    case Step::Add:
    case Step::Delete:
        // The list is shown after a failure as well, so that the dialog matches what the tables
        // now hold.
        if (!answer.ok)
            warn(answer.error);
        showList(answer);
        break;
    case Step::Rename:
        // A refused rename gets no warning here, but the list read after it is still shown.
        if (!answer.ok && !answer.refused)
            warn(answer.error);
        showList(answer);
        break;
    case Step::Active:
        if (!answer.ok)
            warn(answer.error);
        // Unread, the failed tick goes back by hand.
        if (!showList(answer) && !answer.ok && dialog_)
            dialog_->tickGroup(asked.id, !asked.active);
        break;
    case Step::Save:
        saved(asked, answer);
        break;
    case Step::Load:
        loaded(asked, answer);
        break;
    case Step::Export:
        exported(asked, answer);
        return;
    case Step::Import:
        imported(asked, answer);
        break;
    }
    // The stored layer follows a change that lands after the dialog closed.
    if (answer.reread && (!dialog_ || !dialog_->isVisible()))
        host_.groupsChanged();
}

void PrimitiveGroupsEditor::refresh_list()
{
    // A refresh during a request is dropped, not queued.
    if (waiting())
        return;
    // A default Asked has the step List, so the answer only fills the list.
    ask(store_.read(), Asked{}, nullptr);
}

void PrimitiveGroupsEditor::btAddGroupClick()
{
    auto* w = app_.forms.fmAddGroupPr.data();
    // waiting() is tested first, so the name form does not open for a request that could not be
    // made anyway.
    if (waiting() || !w || w->exec() != QDialog::Accepted)
        return;
    Asked a;
    a.step = Step::Add;
    ask(store_.add(w->edName->text()), a, dialog_ ? dialog_->btAddGroup : nullptr);
}

void PrimitiveGroupsEditor::btRenameGroupClick()
{
    qint64 id = 0;
    QString name;
    auto* w = app_.forms.fmAddGroupPr.data();
    // The id and name are taken before the form opens, so the rename goes to the group that was
    // selected at the click.
    if (waiting() || !dialog_ || !w || !dialog_->selectedGroup(&id, &name))
        return;
    w->edName->setText(name);
    if (w->exec() != QDialog::Accepted)
        return;
    Asked a;
    a.step = Step::Rename;
    a.id = id;
    // exec ran an event loop in which the groups dialog may have been destroyed, hence the second
    // look at dialog_ before its button is passed on.
    ask(store_.rename(id, w->edName->text()), a, dialog_ ? dialog_->btRenameGroup : nullptr);
}

void PrimitiveGroupsEditor::btDeleteGroupClick()
{
    qint64 id = 0;
    if (waiting() || !dialog_ || !dialog_->selectedGroup(&id))
        return;
    if (app_.balloon.ask(QString::fromUtf8(kTitleAttention),
                         QStringLiteral("Будут удалены все примитивы выбранной группы. Вы уверены, что хотите "
                                        "выполнить удаление?"),
                         BalloonKind::Confirmation, BalloonButtons::YesNo) == MessageBalloon::No)
        return;
    Asked a;
    a.step = Step::Delete;
    a.id = id;
    ask(store_.remove(id), a, dialog_ ? dialog_->btDeleteGroup : nullptr);
}

void PrimitiveGroupsEditor::btSaveClick()
{
    if (waiting())
        return;
    // Id and name are fixed before the question is put, so the group named in the question is the
    // one written to.
    qint64 id = 0;
    QString name;
    if (!dialog_ || !dialog_->selectedGroup(&id, &name)) {
        warn(QStringLiteral("Не выбрана группа для сохранения. Выберите группу!"));
        return;
    }
    bool overwrite = false;
    if (!MessageBalloon::confirmed(app_.balloon.askWithCheckBox(
            QString::fromUtf8(kTitleAttention),
            QStringLiteral("Примитивы редактора будут сохранены в группу \"%1\". Отметьте \"ПЕРЕЗАПИСАТЬ!\", чтобы "
                           "заменить ими примитивы группы. Продолжить?")
                .arg(name),
            BalloonKind::Warning, BalloonButtons::YesNo, QStringLiteral("ПЕРЕЗАПИСАТЬ!"), &overwrite)))
        return;
    Asked a;
    a.step = Step::Save;
    a.id = id;
    a.name = name;
    // The same copy goes to the store and stays in the Asked. saved() later subtracts it from the
    // draft, so both must describe exactly the same figures.
    a.figures = host_.draft().figures;
    ask(store_.save(id, a.figures, overwrite), a, dialog_ ? dialog_->btSave : nullptr);
}

// Handles a full save, one that broke off and one that never ran. The draft is touched only in the
// first two cases.
void PrimitiveGroupsEditor::saved(const Asked& asked, const PrimitiveGroupsAnswer& answer)
{
    const SaveReport& r = answer.save;
    // Nothing ran (the connection did not open): the editor keeps its
    // primitives.
    if (!answer.reread) {
        warn(QStringLiteral("Сохранено примитивов: %1. Сохранение прервано: %2").arg(0).arg(answer.error));
        return;
    }
    // The stored primitives leave the editor; what was drawn or changed
    // while the save ran (the dialog closed meanwhile) stays.
    EditorDraft& editor = host_.draft();
    // The inner call gives what was stored, the outer one removes it from the draft. If {A, B, C}
    // was asked, B was kept and D was drawn meanwhile, then {A, C} was stored and {A, B, C, D}
    // becomes {B, D}. This also runs after a save that broke off, so a figure that was not stored
    // has to be listed in r.kept, or it would vanish from the editor.
    editor.figures = withoutEach(editor.figures, withoutEach(asked.figures, r.kept));
    // Figures were erased, so the old index could point at another figure or past the end.
    editor.selectedFigure = -1;
    host_.refresh_lvGrObjects();
    showList(answer);
    if (!r.ok) {
        warn(QStringLiteral("Сохранено примитивов: %1. Сохранение прервано: %2").arg(r.saved).arg(r.error));
        return;
    }
    // Kept primitives are a warning and not a failure: the completion message below still follows.
    if (!r.kept.empty())
        warn(QStringLiteral("Не сохранено примитивов: %1: в группе уже есть примитивы с теми же надписями. Они "
                            "остались в редакторе; измените их надписи и сохраните ещё раз.")
                 .arg(r.kept.size()));
    app_.balloon.OperationComplete(QStringLiteral("Сохранение графических примитивов в группу \"") + asked.name +
                                   QLatin1Char('"'));
}

void PrimitiveGroupsEditor::btLoadClick()
{
    if (waiting())
        return;
    qint64 id = 0;
    QString name;
    if (!dialog_ || !dialog_->selectedGroup(&id, &name)) {
        warn(QStringLiteral("Не выбрана группа для загрузки. Выберите группу!"));
        return;
    }
    const EditorDraft& editor = host_.draft();
    // An empty editor has nothing to lose, so the question is skipped.
    if (!editor.figures.empty() &&
        !MessageBalloon::confirmed(app_.balloon.ask(
            QString::fromUtf8(kTitleAttention),
            QStringLiteral("В редакторе есть несохранённые примитивы (%1). Заменить их примитивами группы?")
                .arg(editor.figures.size()),
            BalloonKind::Confirmation, BalloonButtons::YesNo)))
        return;
    Asked a;
    a.step = Step::Load;
    a.id = id;
    a.name = name;
    // Copied after the confirmation, this is the set the user agreed to lose. It is empty when the
    // editor was empty, and then nothing drawn during the load is discarded.
    a.figures = editor.figures;
    ask(store_.load(id), a, dialog_ ? dialog_->btLoad : nullptr);
}

void PrimitiveGroupsEditor::loaded(const Asked& asked, const PrimitiveGroupsAnswer& answer)
{
    // A load that failed keeps the group's tick and the editor.
    if (!answer.ok) {
        warn(answer.error);
        showList(answer);
        return;
    }
    // A successful load leaves the group inactive. When the fresh rows did not come, the tick is
    // taken off by hand.
    if (!showList(answer) && dialog_)
        dialog_->tickGroup(asked.id, false);
    EditorDraft& editor = host_.draft();
    // A group without primitives leaves the draft and its selection as they were, although the
    // load still counts as complete.
    if (!answer.loaded.empty()) {
        // The group's primitives replace those the user agreed to replace;
        // any drawn while the load ran (the dialog closed meanwhile) stay
        // after them.
        std::vector<Primitive> figures = answer.loaded;
        // With {A, B} agreed, {A, B, C} now in the editor and {X, Y} loaded, the result is {X, Y,
        // C}. An A changed during the load no longer equals the copy and is kept too. The moves
        // take from withoutEach's own result, not from the draft.
        for (Primitive& p : withoutEach(editor.figures, asked.figures))
            figures.push_back(std::move(p));
        editor.figures = std::move(figures);
        editor.selectedFigure = -1;
    }
    host_.refresh_lvGrObjects();
    host_.lock_paGrObjects();
    app_.balloon.OperationComplete(QStringLiteral("Загрузка в память графических примитивов из группы \"") +
                                   asked.name + QLatin1Char('"'));
}

void PrimitiveGroupsEditor::chTransClick(bool checked)
{
    // save_params takes no argument, so the setting has to be in place before the call.
    app_.settings.translucentPresets = checked;
    app_.seams.shell.save_params();
    host_.reloadPresets(checked);
}

bool PrimitiveGroupsEditor::exportTo(const QString& path)
{
    if (waiting())
        return false;
    Asked a;
    a.step = Step::Export;
    a.path = path;
    ask(store_.readActive(), a, dialog_ ? dialog_->btExport : nullptr);
    // Nothing was awaited on entry, so waiting() being true here means that the store took this
    // request.
    return waiting();
}

void PrimitiveGroupsEditor::exported(const Asked& asked, const PrimitiveGroupsAnswer& answer)
{
    if (!answer.ok) {
        warn(answer.error);
        return;
    }
    // Checked before writing, so an export with no active group leaves a file already at that path
    // untouched.
    if (answer.map.groups.empty()) {
        warn(QStringLiteral("Нет активных групп примитивов: экспортировать нечего."));
        return;
    }
    QString error;
    if (!writeKvqFile(asked.path, answer.map, &error)) {
        warn(QStringLiteral("Файл карт %1 не записан: %2").arg(asked.path, error));
        return;
    }
    app_.balloon.OperationComplete(QStringLiteral("Экспорт карт Tarvisk"));
}

void PrimitiveGroupsEditor::btExportClick()
{
    if (waiting())
        return;
    QString path = QFileDialog::getSaveFileName(dialog_, QString(), QString(), QStringLiteral("Карты Corvane (*.kvq)"));
    if (path.isEmpty())
        return;
    // The test ignores case: "map.KVQ" stays as it is, "map" becomes "map.kvq" and "map.txt"
    // becomes "map.txt.kvq".
    if (!path.endsWith(QLatin1String(".kvq"), Qt::CaseInsensitive))
        path += QStringLiteral(".kvq");
    exportTo(path);
}

void PrimitiveGroupsEditor::btImportClick()
{
    if (waiting())
        return;
    const QString path =
        QFileDialog::getOpenFileName(dialog_, QString(), QString(), QStringLiteral("Карты Corvane (*.kvq)"));
    if (!path.isEmpty())
        ImportCards(path, true);
}

bool PrimitiveGroupsEditor::ImportCards(const QString& path, bool withDialogs)
{
    if (waiting())
        return false;
    // Built before the modes are asked, so that it records whether the dialog was visible when the
    // import was started, not after the question.
    auto side = std::make_unique<CardsSide>(*this, withDialogs);
    KvqMap map;
    ImportModes modes;
    ImportReport refused;
    if (!startCards(path, *side, map, modes, refused))
        return false;
    // The question ran an event loop of its own: the program may have begun
    // to close, or another request started, meanwhile.
    if (!NestedWaits::givingUp() && !QCoreApplication::closingDown() && !waiting()) {
        Asked a;
        a.step = Step::Import;
        a.path = path;
        // The map is moved into the store, so it must not be read here afterwards.
        ask(store_.importMap(std::move(map), modes), a, dialog_ ? dialog_->btImport : nullptr);
    }
    if (!waiting()) {
        // No answer will come to hide the progress, so it is hidden here before the side is
        // destroyed.
        side->showProgress(false);
        return false;
    }
    // From here awaitedImport can find the side, and it lives until imported() takes it out.
    cards_ = std::move(side);
    return true;
}

PrimitiveGroupsEditor::CardsSide* PrimitiveGroupsEditor::awaitedImport() const
{
    // cards_ alone is not enough: the step must be Import and its answer still due, otherwise
    // callers get null and skip the progress.
    return waiting() && asked_.step == Step::Import ? cards_.get() : nullptr;
}

void PrimitiveGroupsEditor::imported(const Asked& asked, const PrimitiveGroupsAnswer& answer)
{
    // Taken into a local, so cards_ is already empty while the import is finished and the side is
    // destroyed on leaving.
    const std::unique_ptr<CardsSide> side = std::move(cards_);
    ImportReport r = answer.imported;
    // Nothing ran (the connection did not open): nothing was written.
    if (!answer.reread) {
        r = ImportReport{};
        r.ok = false;
        r.error = answer.error;
    }
    if (side) {
        // Must come before finishCards, because refreshList shows nothing while the side has no
        // answer.
        side->answered(&answer);
        finishCards(asked.path, r, *side);
    }
    // Sent for failed imports too, with r.ok false and the reason in r.error, after the side has
    // finished with the dialog.
    emit cardsImported(r);
}

}  // namespace corvane
