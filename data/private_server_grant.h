#pragma once
// The grant the schema upgrade makes on the private server at every start:
// root may log in from every host with the settings' password. It touches
// only the server's own privilege tables, so it may be made on a connection
// of another thread as soon as the server answers, before the upgrade comes
// to it; the upgrade then counts it as made (UpgradeHooks::grantMadeWith).
#include <QString>

namespace corvane {

// The statement, with `password` quoted.
QString privateServerGrantStatement(const QString& password);

// Makes the grant on the private server at `socketPath` through a
// connection of the calling thread's own, closed again before returning.
// False with *error when the connection or the statement failed.
bool grantPrivateServerAccess(const QString& socketPath, const QString& password, QString* error = nullptr);

}  // namespace corvane
