/*
 * Runs one statement through the MySQL client API beneath a Qt connection and gives out the raw
 * bytes of each row. The constructor fixes the path: a binary reader, or a text result that is
 * either stored whole or fetched as the server sends it. After a successful run(), each next()
 * moves to a row, and the field accessors read that row only. They check neither the column number
 * nor whether there is a row.
 */
#include "data/raw_result_page.h"

#include "data/binary_result_rows.h"
#include "shell/cp1251.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <mysql.h>

#include <cstring>

namespace corvane {

// Binary takes effect only together with streaming; a stored page uses the text protocol whichever
// is asked for.
RawResultPage::RawResultPage(bool streamed, Protocol protocol)
    : streamed_(streamed)
{
    // The binary protocol is read row by row as the server sends it.
    if (streamed && protocol == Protocol::Binary)
        binary_ = std::make_unique<BinaryResultRows>();
}

RawResultPage::~RawResultPage()
{
    if (result_)
        mysql_free_result(static_cast<MYSQL_RES*>(result_));
}

bool RawResultPage::run(QSqlDatabase& db, const QString& sql, QString* error)
{
    // An unfinished streamed result must be released before another statement, or the client
    // library refuses it as out of sync. Releasing it reads off the rows still to come.
    if (result_) {
        mysql_free_result(static_cast<MYSQL_RES*>(result_));
        result_ = nullptr;
    }
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    MYSQL* mysql = nullptr;
    if (handle.metaType() == QMetaType::fromType<MYSQL*>())
        mysql = handle.value<MYSQL*>();
    if (!mysql) {
        *error = QStringLiteral("соединение не с сервером MySQL");
        return false;
    }
    const char* charset = mysql_character_set_name(mysql);
    // The prefix covers utf8, utf8mb3 and utf8mb4 alike.
    if (std::strncmp(charset, "utf8", 4) == 0)
        utf8_ = true;
    else if (std::strcmp(charset, "cp1251") == 0)
        utf8_ = false;
    else {
        *error = QStringLiteral("кодировка соединения %1 не поддерживается").arg(QString::fromLatin1(charset));
        return false;
    }
    const QByteArray text = utf8_ ? sql.toUtf8() : toCp1251(sql);
    if (binary_) {
        if (!binary_->run(mysql, text, error))
            return false;
        mysql_ = mysql;
        columns_ = binary_->columns();
        return true;
    }
    if (mysql_real_query(mysql, text.constData(), text.size()) != 0) {
        *error = QString::fromUtf8(mysql_error(mysql));
        return false;
    }
    MYSQL_RES* res = streamed_ ? mysql_use_result(mysql) : mysql_store_result(mysql);
    // No result and no error number means the statement ran but yields no rows by nature, such as
    // an UPDATE. A SELECT that finds nothing still gives a result, and next() then returns false
    // at once.
    if (!res) {
        *error = mysql_errno(mysql) ? QString::fromUtf8(mysql_error(mysql))
                                    : QStringLiteral("запрос не вернул строк");
        return false;
    }
    result_ = res;
    mysql_ = mysql;
    columns_ = int(mysql_num_fields(res));
    return true;
}

// Gives 0 until a run has succeeded.
qint64 RawResultPage::connectionId() const
{
    return mysql_ ? qint64(mysql_thread_id(static_cast<MYSQL*>(mysql_))) : 0;
}

bool RawResultPage::next()
{
    if (binary_) {
        if (binary_->next())
            return true;
        error_ = binary_->error();
        return false;
    }
    if (!result_)
        return false;
    MYSQL_RES* res = static_cast<MYSQL_RES*>(result_);
    row_ = mysql_fetch_row(res);
    if (!row_) {
        MYSQL* mysql = static_cast<MYSQL*>(mysql_);
        // A stored result was received whole in run(), so only a streamed one can break off here;
        // the error number tells that from the normal end.
        if (streamed_ && mysql_errno(mysql))
            error_ = QString::fromUtf8(mysql_error(mysql));
        return false;
    }
    lengths_ = mysql_fetch_lengths(res);
    return true;
}

const char* RawResultPage::data(int column) const
{
    return binary_ ? binary_->data(column) : row_[column];
}

qsizetype RawResultPage::size(int column) const
{
    return binary_ ? binary_->size(column) : qsizetype(lengths_[column]);
}

}  // namespace corvane
