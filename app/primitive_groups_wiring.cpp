/*
 * Carries out the commands of the groups dialog: it moves primitives between the editor's draft
 * and database groups, and maps between the database and .kvq files. The constructor connects the
 * dialog's signals to the handlers, with this object as context, so the connections end with it. A
 * handler that needs a group takes the selected one, calls a database function and reports a
 * failure through warn. The draft belongs to primitives_, so a change to its figures is followed
 * by refresh_lvGrObjects.
 */
#include "app/primitive_groups_wiring.h"

#include "app/map_wiring.h"
#include "app/primitives_wiring.h"
#include "data/data_module.h"
#include "geo/cards_import_window.h"
#include "geo/kvq_file.h"
#include "geo/primitive_groups.h"
#include "geo/windows/tfmaddgrouppr.h"
#include "geo/windows/tfmgroupprimitives.h"
#include "geo/windows/tfmimport.h"
#include "shell/app.h"
#include "shell/message_balloon.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace corvane {

PrimitiveGroupsWiring::PrimitiveGroupsWiring(App& app, PrimitivesWiring& primitives)
    : app_(app), primitives_(primitives)
{
    dialog_ = app_.forms.fmGroupPrimitives.data();
    // Without the dialog nothing is connected; ImportCards can still be called and then runs
    // without a progress display.
    TfmGroupPrimitives* d = dialog_;
    if (!d)
        return;
    // setChecked does not emit clicked, so showing the stored state does not run chTransClick and
    // save the settings again.
    d->chTrans->setChecked(app_.settings.translucentPresets);
    connect(d, &TfmGroupPrimitives::shown, this, [this] { refresh_list(); });
    connect(d, &TfmGroupPrimitives::activeChanged, this, [this](qint64 id, bool active) {
        QString error;
        if (!setGroupActive(db(), id, active, &error))
            warn(error);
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

QSqlDatabase PrimitiveGroupsWiring::db() const
{
    // Asked for at each use, so this object keeps no connection handle of its own.
    return primitives_.database();
}

void PrimitiveGroupsWiring::warn(const QString& text)
{
    app_.balloon.ask(QString::fromUtf8(kTitleAttention), text, BalloonKind::Warning, BalloonButtons::Ok);
}

void PrimitiveGroupsWiring::refresh_list()
{
    std::vector<PrimitiveGroupRow> rows;
    readGroups(db(), rows);
    if (dialog_)
        dialog_->setGroups(rows);
}

void PrimitiveGroupsWiring::btAddGroupClick()
{
    auto* w = app_.forms.fmAddGroupPr.data();
    if (!w || w->exec() != QDialog::Accepted)
        return;
    QString error;
    if (!addGroup(db(), w->edName->text(), nullptr, &error))
        warn(error);
    // Read again after a failure too, so that the dialog shows what the database holds.
    refresh_list();
}

void PrimitiveGroupsWiring::btRenameGroupClick()
{
    qint64 id = 0;
    QString name;
    auto* w = app_.forms.fmAddGroupPr.data();
    if (!dialog_ || !w || !dialog_->selectedGroup(&id, &name))
        return;
    // The present name is offered for editing; it also replaces any text left in the window, which
    // btAddGroupClick uses as well.
    w->edName->setText(name);
    if (w->exec() != QDialog::Accepted)
        return;
    bool refused = false;
    QString error;
    // A refusal is kept apart from an error: it gives no message here, and the list is read again
    // in either case.
    if (!renameGroup(db(), id, w->edName->text(), &refused, &error) && !refused)
        warn(error);
    refresh_list();
}

void PrimitiveGroupsWiring::btDeleteGroupClick()
{
    qint64 id = 0;
    if (!dialog_ || !dialog_->selectedGroup(&id))
        return;
    if (app_.balloon.ask(QString::fromUtf8(kTitleAttention),
                         QStringLiteral("Будут удалены все примитивы выбранной группы. Вы уверены, что хотите "
                                        "выполнить удаление?"),
                         BalloonKind::Confirmation, BalloonButtons::YesNo) == MessageBalloon::No)
        return;
    QString error;
    if (!deleteGroup(db(), id, &error))
        warn(error);
    refresh_list();
}

void PrimitiveGroupsWiring::btSaveClick()
{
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
    EditorDraft& editor = primitives_.draft();
    const SaveReport r = saveIntoGroup(db(), id, editor.figures, overwrite);
    // The draft keeps only what the report gives back: with 5 figures of which 2 bear captions the
    // group already has, and overwrite off, 3 are saved and 2 stay. This comes before the check of
    // r.ok, so that the draft and the list also follow the report after an interrupted save.
    editor.figures = r.kept;
    // The old index counted positions in the replaced list, so the selection is dropped.
    editor.selectedFigure = -1;
    primitives_.refresh_lvGrObjects();
    refresh_list();
    if (!r.ok) {
        warn(QStringLiteral("Сохранено примитивов: %1. Сохранение прервано: %2").arg(r.saved).arg(r.error));
        return;
    }
    // Figures left over give a warning of their own, and the completion message still follows.
    if (!r.kept.empty())
        warn(QStringLiteral("Не сохранено примитивов: %1: в группе уже есть примитивы с теми же надписями. Они "
                            "остались в редакторе; измените их надписи и сохраните ещё раз.")
                 .arg(r.kept.size()));
    app_.balloon.OperationComplete(QStringLiteral("Сохранение графических примитивов в группу \"") + name +
                                   QLatin1Char('"'));
}

void PrimitiveGroupsWiring::btLoadClick()
{
    qint64 id = 0;
    QString name;
    if (!dialog_ || !dialog_->selectedGroup(&id, &name)) {
        warn(QStringLiteral("Не выбрана группа для загрузки. Выберите группу!"));
        return;
    }
    EditorDraft& editor = primitives_.draft();
    // An empty draft has nothing to lose, so it is replaced without a question.
    if (!editor.figures.empty() &&
        !MessageBalloon::confirmed(app_.balloon.ask(
            QString::fromUtf8(kTitleAttention),
            QStringLiteral("В редакторе есть несохранённые примитивы (%1). Заменить их примитивами группы?")
                .arg(editor.figures.size()),
            BalloonKind::Confirmation, BalloonButtons::YesNo)))
        return;
    QString error;
    // The group is switched off before its primitives enter the editor; a failure here ends the
    // load with the draft unchanged.
    if (!setGroupActive(db(), id, false, &error)) {
        warn(error);
        return;
    }
    // The tick is set by hand to match the database, since this handler does not read the group
    // list again.
    dialog_->tickGroup(id, false);
    std::vector<Primitive> loaded;
    loadGroup(db(), id, loaded);
    // A group that yields no primitives leaves the present draft and selection in place.
    if (!loaded.empty()) {
        editor.figures = std::move(loaded);
        editor.selectedFigure = -1;
    }
    primitives_.refresh_lvGrObjects();
    primitives_.lock_paGrObjects();
    app_.balloon.OperationComplete(QStringLiteral("Загрузка в память графических примитивов из группы \"") + name +
                                   QLatin1Char('"'));
}

void PrimitiveGroupsWiring::chTransClick(bool checked)
{
    app_.settings.translucentPresets = checked;
    app_.seams.shell.save_params();
    primitives_.reloadPresets(checked);
}

bool PrimitiveGroupsWiring::exportTo(const QString& path)
{
    KvqMap map;
    QString error;
    // Only active groups are exported. A step that fails warns and returns false before the next
    // one, so writeKvqFile is not reached with a map that could not be read or has no groups.
    if (!readActiveMap(db(), map, &error)) {
        warn(error);
        return false;
    }
    if (map.groups.empty()) {
        warn(QStringLiteral("Нет активных групп примитивов: экспортировать нечего."));
        return false;
    }
    if (!writeKvqFile(path, map, &error)) {
        warn(QStringLiteral("Файл карт %1 не записан: %2").arg(path, error));
        return false;
    }
    app_.balloon.OperationComplete(QStringLiteral("Экспорт карт Tarvisk"));
    return true;
}

void PrimitiveGroupsWiring::btExportClick()
{
    QString path = QFileDialog::getSaveFileName(dialog_, QString(), QString(), QStringLiteral("Карты Corvane (*.kvq)"));
    if (path.isEmpty())
        return;
    // The ending is compared without regard to case: "a.KVQ" stays, "a" becomes "a.kvq" and
    // "a.txt" becomes "a.txt.kvq".
    if (!path.endsWith(QLatin1String(".kvq"), Qt::CaseInsensitive))
        path += QStringLiteral(".kvq");
    exportTo(path);
}

void PrimitiveGroupsWiring::btImportClick()
{
    const QString path =
        QFileDialog::getOpenFileName(dialog_, QString(), QString(), QStringLiteral("Карты Corvane (*.kvq)"));
    // An empty path means that the file dialog was cancelled.
    if (!path.isEmpty())
        ImportCards(path, true);
}

ImportReport PrimitiveGroupsWiring::ImportCards(const QString& path, bool withDialogs, QSqlDatabase target)
{
    // The import's modes from fmImport (without dialogs the defaults), its
    // progress on the groups dialog, its warnings in balloons.
    class Side final : public CardsImportWindow {
    public:
        Side(PrimitiveGroupsWiring& w, bool withDialogs) : w_(w), withDialogs_(withDialogs), dialog_(w.dialog_) {}
        // True stands for going on, false for a cancel by the user. modes is written only after
        // Accepted; without dialogs, or without the window, it keeps the values it came with.
        bool askModes(ImportModes& modes) override
        {
            auto* dialog = w_.app_.forms.fmImport.data();
            if (!dialog)
                return true;
            // Done in a run without dialogs too, so that the window does not keep choices from an
            // earlier import.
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
            if (w_.dialog_)
                w_.dialog_->panell->setVisible(on);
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
        void warn(const QString& text) override { w_.warn(text); }
        void refreshList() override { w_.refresh_list(); }
        void completed() override
        {
            // An import without dialogs ends without a completion message, though its warnings are
            // still shown.
            if (withDialogs_)
                w_.app_.balloon.OperationComplete(QStringLiteral("Импорт карт Tarvisk"));
        }

    private:
        PrimitiveGroupsWiring& w_;
        const bool withDialogs_;
        // The progress goes to the dialog there was at the start, while it lives.
        QPointer<TfmGroupPrimitives> dialog_;
    } side(*this, withDialogs);
    // A valid target receives the import; a default-constructed QSqlDatabase is invalid and falls
    // back to the editor's database. side is a local object, so importCards must not keep a
    // reference to it after returning.
    return importCards(path, target.isValid() ? target : db(), side);
}

}  // namespace corvane
