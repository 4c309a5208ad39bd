/*
 * Reads the tables, columns and indexes of the current database into sets of names, and decides by
 * pattern matching whether a CREATE TABLE or ALTER TABLE statement would still change anything.
 * schemaChange() blanks the quoted strings, splits an ALTER into clauses and looks the names up in
 * what readSchemaNames() collected; it sends no query itself. What the patterns do not fully cover
 * is Unknown, so a caller that leaves out only There statements still runs it.
 */
#include "data/schema_names.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

namespace corvane {
namespace {

// The statement with the text of every quoted string taken out (the quotes
// stay), so that commas, parentheses and keywords inside comments and
// defaults do not count.
QString withoutStrings(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    // Null outside a string, otherwise the character that opened it. COMMENT "a, (b)" comes out as
    // COMMENT "".
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (quote.isNull()) {
            out += c;
            if (c == QLatin1Char('"') || c == QLatin1Char('\''))
                quote = c;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            ++i;  // the escaped character
            continue;
        }
        if (c == quote) {
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                ++i;  // a doubled quote
                continue;
            }
            out += c;
            quote = QChar();
        }
    }
    return quote.isNull() ? out : QString();  // an open string: not understood
}

// The clauses of an ALTER TABLE split at the commas outside parentheses.
QStringList clauses(const QString& text)
{
    QStringList out;
    int depth = 0;
    QString current;
    for (const QChar c : text) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        // "ADD a decimal(10,2), ADD b int" gives two clauses, since the comma in (10,2) is at
        // depth 1. The second keeps its leading space, which the clause pattern allows.
        if (c == QLatin1Char(',') && depth == 0) {
            out << current;
            current.clear();
        } else {
            current += c;
        }
    }
    out << current;
    return out;
}

// Words that after ADD begin something other than a plain column. Without this check "ADD INDEX x
// (y)" could be taken for a column definition.
bool isKeywordAfterAdd(const QString& word)
{
    static const QSet<QString> keywords = {
        QStringLiteral("INDEX"),    QStringLiteral("KEY"),     QStringLiteral("PRIMARY"),
        QStringLiteral("UNIQUE"),   QStringLiteral("CONSTRAINT"), QStringLiteral("FULLTEXT"),
        QStringLiteral("SPATIAL"),  QStringLiteral("FOREIGN"), QStringLiteral("PARTITION"),
        QStringLiteral("IF"),       QStringLiteral("CHECK"),   QStringLiteral("PERIOD"),
        QStringLiteral("SYSTEM"),
    };
    return keywords.contains(word.toUpper());
}

}  // namespace

QString indexColumnsSql()
{
    // SUB_PART is NULL for a whole column, which makes the CONCAT NULL; without the IFNULL,
    // GROUP_CONCAT would drop that column from the list.
    return QStringLiteral("GROUP_CONCAT(LOWER(COLUMN_NAME), IFNULL(CONCAT('(', SUB_PART, ')'), '') "
                          "ORDER BY SEQ_IN_INDEX SEPARATOR ',')");
}

bool readSchemaNames(QSqlDatabase& db, SchemaNames* names)
{
    *names = SchemaNames();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS "
                               "WHERE TABLE_SCHEMA = DATABASE()")))
        return false;
    // Collected apart and moved to *names only at the end, so a failure of the second query does
    // not leave a half-filled result.
    SchemaNames found;
    while (q.next()) {
        const QString table = q.value(0).toString();
        found.tables.insert(table);
        found.columns.insert(table + QLatin1Char('.') + q.value(1).toString().toLower());
    }
    if (!q.exec(QStringLiteral("SELECT TABLE_NAME, INDEX_NAME, ") + indexColumnsSql()
                + QStringLiteral(" FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                                 "GROUP BY TABLE_NAME, INDEX_NAME")))
        return false;
    while (q.next()) {
        const QString key = q.value(0).toString() + QLatin1Char('.') + q.value(1).toString().toLower();
        found.indexes.insert(key);
        found.indexColumns.insert(key, q.value(2).toString());
    }
    *names = std::move(found);
    return true;
}

SchemaChange schemaChange(const QString& sql, const SchemaNames& names)
{
    // An unclosed string comes back empty and so ends as Unknown.
    QString text = withoutStrings(sql).trimmed();
    if (text.isEmpty())
        return SchemaChange::Unknown;
    while (text.endsWith(QLatin1Char(';')))
        text.chop(1);

    // The \1 asks for a closing backtick only if there was an opening one. A name qualified with a
    // database does not match, because a space or parenthesis must follow it.
    static const QRegularExpression create(
        QStringLiteral("^CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(`?)(\\w+)\\1[\\s(]"),
        QRegularExpression::CaseInsensitiveOption);
    // Only the table's name is compared; a table with other columns still counts as There.
    if (const auto m = create.match(text); m.hasMatch())
        return names.tables.contains(m.captured(2)) ? SchemaChange::There : SchemaChange::Missing;

    static const QRegularExpression alter(QStringLiteral("^ALTER\\s+TABLE\\s+(`?)(\\w+)\\1\\s+(.*)$"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    const auto m = alter.match(text);
    if (!m.hasMatch())
        return SchemaChange::Unknown;
    const QString table = m.captured(2);
    // A word must follow the name, so the form "ADD (a int, b int)" does not match and the
    // statement is Unknown.
    static const QRegularExpression addColumn(
        QStringLiteral("^\\s*ADD\\s+(?:COLUMN\\s+)?(`?)(\\w+)\\1\\s+\\w"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList columns;
    for (const QString& clause : clauses(m.captured(3))) {
        const auto c = addColumn.match(clause);
        // One clause that is not understood makes the whole statement Unknown; otherwise its
        // change would be lost when the statement is left out.
        if (!c.hasMatch())
            return SchemaChange::Unknown;
        const QString column = c.captured(2);
        // In backticks a keyword is a column name: ADD `system` bigint passes, while a bare SYSTEM
        // gives Unknown.
        if (c.captured(1).isEmpty() && isKeywordAfterAdd(column))
            return SchemaChange::Unknown;
        columns << column;
    }
    if (!names.tables.contains(table))
        return SchemaChange::Missing;
    // One absent column is enough for Missing: with a present and b absent, "ADD a int, ADD b int"
    // is not left out.
    for (const QString& column : columns)
        if (!names.columns.contains(table + QLatin1Char('.') + column.toLower()))
            return SchemaChange::Missing;
    return SchemaChange::There;
}

bool changeIsThere(const QString& sql, const SchemaNames& names)
{
    return schemaChange(sql, names) == SchemaChange::There;
}

QString statementTable(const QString& sql)
{
    // Works on the raw text. The optional IF NOT EXISTS has to be consumed here, or "IF" would be
    // returned as the table.
    static const QRegularExpression named(
        QStringLiteral("^\\s*(?:CREATE|ALTER)\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?(`?)(\\w+)\\1"),
        QRegularExpression::CaseInsensitiveOption);
    return named.match(sql).captured(2);
}

}  // namespace corvane
