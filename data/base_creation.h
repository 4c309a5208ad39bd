#pragma once
// Making a program database on the server in use: from the database page's
// button, from Apply's "create it?", and the contents a database made at
// start-up is offered. The schema comes first, then the start data (the
// demonstration rows when wanted), the settlements directory and the map
// files of "cards/", each as the creation asks. A database that gets no
// settings rows is dropped again; a database that was there is never
// replaced unless it is a program database and the user agreed.
#include "data/connection.h"

#include <QFileInfoList>
#include <QString>

namespace corvane {

class App;
class BaseImports;
class DataModule;
class DatabasePage;
class SettingsStore;

class BaseCreation {
public:
    BaseCreation(App& app, DataModule& data, const SettingsStore& store, DatabasePage& page, BaseImports& imports);

    // The page's button: the name typed is checked and made on the local
    // server (replacing a listed one after the question); the current
    // database made anew restarts the program, another one is applied.
    void createOnPage();

    // Creates program database `name` (the name already checked). `listed`:
    // the name is one of the program databases (it is replaced after the
    // question); otherwise a database of that name that exists is refused.
    // False when not made (the user told why).
    // `server`: the server to make it on (its database name is not used).
    bool createBase(ConnectionParams server, const QString& name, bool listed);

    // What a new database `name` on that server is offered once its tables
    // are there, each as the creation asks: the demonstration data of the
    // start data file, the settlements directory (the data root's file, else
    // the one that ships), the map files of "cards/". `settingsRowsIn`: the
    // settings rows are in already (a database made at start-up), so only
    // the demonstration rows are run and a failing one leaves the database
    // as it is; otherwise a failure of the start data drops it. False when
    // the start data failed (the user told why).
    bool offerStartContents(ConnectionParams server, const QString& name, bool settingsRowsIn);

private:
    // The ticked map files of "cards/" go into database `name` with the
    // default import modes and no success message.
    void importMapFiles(ConnectionParams server, const QString& name, const QFileInfoList& maps);
    // The lines of the start data file (the built-in settings rows when the
    // file is gone).
    QStringList startDataLines() const;
    // The question, then the import on `connection` (taken again after the
    // answer: the server may have closed it while the question waited).
    void offerSettlements(ScopedConnection& connection, const QString& name);

    App& app_;
    DataModule& data_;
    const SettingsStore& store_;
    DatabasePage& page_;
    BaseImports& imports_;
};

}  // namespace corvane
