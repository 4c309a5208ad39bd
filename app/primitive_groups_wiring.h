#pragma once
// The groups dialog of the primitives (fmGroupPrimitives) joined to the
// tables and the editor: the list, adding, renaming, deleting, activating,
// saving the editor into a group and loading a group into it, the switch of
// the preset tables, and the map files: export of the active groups and
// ImportCards, which the database creation also calls with dialogs off.
#include <QObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>

#include "geo/kvq_import.h"

namespace corvane {

class App;
class PrimitivesWiring;
class TfmGroupPrimitives;

class PrimitiveGroupsWiring : public QObject {
public:
    PrimitiveGroupsWiring(App& app, PrimitivesWiring& primitives);

    TfmGroupPrimitives* dialog() const { return dialog_; }

    void refresh_list();
    void btAddGroupClick();
    void btRenameGroupClick();
    void btDeleteGroupClick();
    void btSaveClick();
    void btLoadClick();
    void chTransClick(bool checked);
    void btExportClick();
    void btImportClick();

    // Writes the active groups into a map file; false (with a message) when
    // none is active or the file cannot be written.
    bool exportTo(const QString& path);
    // Reads a map file into the tables. With dialogs the import modes are
    // asked and success is reported; without, the modes are 2 and 2. A file
    // that does not read or parse is refused before anything is written.
    // `db` is where it goes (the program's database when invalid).
    ImportReport ImportCards(const QString& path, bool withDialogs, QSqlDatabase db = QSqlDatabase());

private:
    QSqlDatabase db() const;
    void warn(const QString& text);

    App& app_;
    PrimitivesWiring& primitives_;
    QPointer<TfmGroupPrimitives> dialog_;
};

}  // namespace corvane
