/*
 * Brings up a throwaway database in stages, each needing the one before: the server, an
 * administrative connection that creates `bench`, then the lasting connection on which the schema
 * is made. The connection parameters are filled in along the way, so they are complete only once
 * start() has succeeded. Two helpers for benchmark programs, a failure message and a runner for
 * outside tools, stand apart from this.
 */
#include "bench/support/bench_database.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <cstdio>

#include "data/schema.h"
#include "platform/private_db_server.h"

namespace corvane {

BenchDatabase::BenchDatabase() : dir_(QStringLiteral("/tmp/cvb-XXXXXX")) {}

BenchDatabase::~BenchDatabase()
{
    // The connection closes while its server still runs; the folder, declared first, is removed
    // last.
    conn_.reset();
    if (server_)
        server_->stop();
}

bool BenchDatabase::start(QString* error)
{
    server_ = std::make_unique<PrivateDbServer>(dir_.filePath(QStringLiteral("data")));
    if (!server_->start(error))
        return false;
    params_.privateServer = true;
    params_.socketPath = server_->socketPath();
    {
        // The inner scope drops this connection before the main one opens. The database name is
        // set only after CREATE, when there is something to select.
        ScopedConnection admin(params_, QStringLiteral("bench_admin"));
        QSqlQuery q(admin.db());
        if (!admin.isOpen() || !q.exec(QStringLiteral("CREATE DATABASE bench DEFAULT CHARACTER SET cp1251"))) {
            *error = QStringLiteral("create database: ") + admin.error() + q.lastError().text();
            return false;
        }
    }
    params_.database = QStringLiteral("bench");
    conn_ = std::make_unique<ScopedConnection>(params_, QStringLiteral("bench_main"));
    if (!conn_->isOpen()) {
        *error = conn_->error();
        return false;
    }
    QSqlDatabase c = conn_->db();
    const SchemaResult schema = createSchema(c);
    if (!schema.ok()) {
        *error = schema.errors.join(QLatin1Char('\n'));
        return false;
    }
    return true;
}

QSqlDatabase BenchDatabase::db() const
{
    // Dereferences conn_, so it needs a start() that got as far as connecting.
    return conn_->db();
}

QString BenchDatabase::socketPath() const
{
    return server_->socketPath();
}

int bench_fail(const char* program, const QString& what)
{
    std::fprintf(stderr, "%s: %s\n", program, qPrintable(what));
    return 1;
}

bool bench_tool(const QString& program, const QStringList& args, const QString& in, const QString& out,
                QString* error)
{
    QProcess p;
    if (!in.isEmpty())
        p.setStandardInputFile(in);
    p.setStandardOutputFile(out.isEmpty() ? QProcess::nullDevice() : out);
    p.start(program, args);
    // Waits without a time limit. A program that can't be started also ends here, with nothing
    // after the colon.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

}  // namespace corvane
