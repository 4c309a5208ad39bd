#pragma once
// A start-up step that gave up because another workstation (or a database
// maintenance job) holds one of the program's tables: the table is not
// damaged, so the start-up waits for it instead of repairing anything.
#include "shell/database_connection.h"

#include <QString>

#include <stdexcept>

namespace corvane {

class BusyTableError : public std::runtime_error {
public:
    // `table`: the table that was waited for (empty when not known).
    explicit BusyTableError(const QString& table)
        : std::runtime_error((table.isEmpty() ? lockedTableText() : table + QStringLiteral(": ") + lockedTableText())
                                 .toStdString()),
          m_table(table)
    {
    }
    const QString& table() const { return m_table; }

private:
    QString m_table;
};

// A failure's text says that a statement gave up waiting for a table lock
// (userErrorText() puts lockedTableText() into it).
inline bool isBusyTableText(const QString& text)
{
    return text.contains(lockedTableText());
}

}  // namespace corvane
