#pragma once
// The failure of a database statement or connection that reaches the caller
// (the direct form of runsql, table creation, blob copies).
#include "shell/database_connection.h"

#include <stdexcept>

#include <QSqlError>
#include <QString>

namespace corvane {

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& nativeCode = QString())
        : std::runtime_error(message.toStdString()), m_nativeCode(nativeCode)
    {
    }
    // "<what>: <server text>" with the server's error number kept; a
    // statement that gave up waiting for a lock says so.
    DbError(const QString& what, const QSqlError& error)
        : DbError(what + QStringLiteral(": ") + userErrorText(error), error.nativeErrorCode())
    {
    }

    QString text() const { return QString::fromUtf8(what()); }
    // The server's error number as text ("1060"), empty when there is none.
    const QString& nativeCode() const { return m_nativeCode; }

private:
    QString m_nativeCode;
};

}  // namespace corvane
