// A private database server for one benchmark run: a temporary folder, the
// server started in it, a `bench` database with the program's schema and a
// connection to it. The server stops when the object goes.
#pragma once

#include <QString>
#include <QStringList>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <memory>

#include "data/connection.h"

namespace corvane {

class PrivateDbServer;

class BenchDatabase {
public:
    BenchDatabase();
    ~BenchDatabase();
    BenchDatabase(const BenchDatabase&) = delete;
    BenchDatabase& operator=(const BenchDatabase&) = delete;

    // Starts the server, makes the database and its tables. False with *error.
    bool start(QString* error);

    // The connection parameters of the `bench` database.
    const ConnectionParams& params() const { return params_; }
    QSqlDatabase db() const;
    QString socketPath() const;
    PrivateDbServer* server() const { return server_.get(); }
    // A scratch folder that goes with the run.
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    std::unique_ptr<PrivateDbServer> server_;
    std::unique_ptr<ScopedConnection> conn_;
    ConnectionParams params_;
};

// Prints "<program>: <what>" on stderr and returns 1 (for main's return).
int bench_fail(const char* program, const QString& what);

// Runs a command-line tool (a baseline: the server's client, zip) to its
// end with stdin from the file `in` and stdout into the file `out` (either
// empty: none). False with *error (the tool's stderr) unless it exited 0.
bool bench_tool(const QString& program, const QStringList& args, const QString& in, const QString& out,
                QString* error);

}  // namespace corvane
