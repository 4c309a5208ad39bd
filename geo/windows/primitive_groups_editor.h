#pragma once
// The groups dialog of the primitives (fmGroupPrimitives) over its store:
// the list, adding, renaming, deleting, ticking a group active, saving the
// editor's primitives into a group and loading a group into it, the switch
// of the preset tables, and the map files (export of the active groups,
// ImportCards). The group tables are read and written by the store off the
// main thread: the editor asks, keeps the dialog's asking controls disabled
// until the answer, and shows the answer; each change comes back with the
// list read after it. An answer after the editor is gone or while the
// program closes does nothing. A failure is said, never silent: a list that
// did not read keeps the old list, a load that failed keeps the group's tick
// and the editor's primitives.
//
// The import of a map file still runs on the program's connection: it asks
// its modes and shows its progress step by step.
#include "geo/kvq_import.h"
#include "geo/primitive_groups_store.h"
#include "shell/windows/awaited_answer.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace corvane {

class App;
class ConnectionSource;
class TfmGroupPrimitives;
struct EditorDraft;

// What the groups dialog needs of the primitives editor (the primitives
// wiring).
class PrimitiveGroupsHost {
public:
    virtual ~PrimitiveGroupsHost() = default;
    // The editor's primitives.
    virtual EditorDraft& draft() = 0;
    // The editor's list shown again from the draft.
    virtual void refresh_lvGrObjects() = 0;
    // The editor's panel pinned.
    virtual void lock_paGrObjects() = 0;
    // The preset tables of the variant read again.
    virtual void reloadPresets(bool translucent) = 0;
    // A change landed after the dialog was closed: the stored layer is read
    // again.
    virtual void groupsChanged() = 0;
};

class PrimitiveGroupsEditor : public QObject {
    Q_OBJECT
public:
    // `dialog` may be absent (the editor then does nothing).
    PrimitiveGroupsEditor(App& app, TfmGroupPrimitives* dialog, PrimitiveGroupsHost& host,
                          QObject* parent = nullptr);
    ~PrimitiveGroupsEditor() override;

    // Where the store's worker takes its connection's parameters.
    void setConnections(ConnectionSource* connections) { store_.setConnections(connections); }
    const PrimitiveGroupsStore& store() const { return store_; }
    TfmGroupPrimitives* dialog() const;
    // A request asked of the store and not answered yet.
    bool waiting() const { return awaited_.waiting(); }

    void refresh_list();
    void btAddGroupClick();
    void btRenameGroupClick();
    void btDeleteGroupClick();
    void btSaveClick();
    void btLoadClick();
    void chTransClick(bool checked);
    void btExportClick();
    void btImportClick();

    // Asks for the active groups and writes them into a map file when they
    // come; the answer warns when none is active or the file cannot be
    // written. False when nothing was asked (another request runs).
    bool exportTo(const QString& path);
    // Reads a map file into the tables. With dialogs the import modes are
    // asked and success is reported; without, the modes are 2 and 2. A file
    // that does not read or parse is refused (said) before anything is
    // asked or written. True when the store was asked to write it: its
    // outcome comes as cardsImported. False when refused, cancelled or not
    // asked (another request runs, the program closes).
    bool ImportCards(const QString& path, bool withDialogs);

signals:
    // What an import asked by ImportCards wrote, once the store answered
    // (not while the program closes).
    void cardsImported(const corvane::ImportReport& report);

private:
    // The window side of one import (CardsImportWindow), from its question
    // to its answer.
    class CardsSide;

    // What the awaited answer goes on with.
    enum class Step { List, Add, Rename, Delete, Active, Save, Load, Export, Import };
    struct Asked {
        Step step = Step::List;
        qint64 id = 0;
        bool active = false;
        QString name;
        QString path;
        // Save and load: the editor's primitives when asked, so that those
        // drawn or changed while the answer is awaited stay in the editor.
        std::vector<Primitive> figures;
    };
    // Awaits the request `ticket` (0: refused, nothing awaited); `control`
    // is the one that started it.
    void ask(quint64 ticket, const Asked& asked, QWidget* control);
    void answered(quint64 ticket, const PrimitiveGroupsAnswer& answer);
    void show(const Asked& asked, const PrimitiveGroupsAnswer& answer);
    // The list of an answer shown; false (said) when it did not read.
    bool showList(const PrimitiveGroupsAnswer& answer);
    void saved(const Asked& asked, const PrimitiveGroupsAnswer& answer);
    void loaded(const Asked& asked, const PrimitiveGroupsAnswer& answer);
    void exported(const Asked& asked, const PrimitiveGroupsAnswer& answer);
    void imported(const Asked& asked, const PrimitiveGroupsAnswer& answer);
    // The import awaited, with its side (its steps are shown).
    CardsSide* awaitedImport() const;
    // The dialog's controls that ask the store, enabled or not.
    void enableAsking(bool on);
    void warn(const QString& text);

    App& app_;
    PrimitiveGroupsHost& host_;
    QPointer<TfmGroupPrimitives> dialog_;
    AwaitedAnswer awaited_;
    Asked asked_;
    std::unique_ptr<CardsSide> cards_;
    // Last: stopped (and waited for) before the rest goes.
    PrimitiveGroupsStore store_;
};

}  // namespace corvane
