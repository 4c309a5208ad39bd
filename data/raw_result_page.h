#pragma once
// One page of a query's rows as the server sent them: the bytes of each
// field (in the connection's character set) with their lengths, NULL as a
// null pointer. Reads through the client library under the Qt driver, so
// that a million rows cost no QVariant or QString each; the page is held in
// memory whole, so a caller pages large tables by id; or it is streamed,
// read while the server sends it, on a connection no one else uses until
// the page is done. A streamed page may be read through the binary protocol
// (see BinaryResultRows): the same texts, with less work for the server.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

class QSqlDatabase;

namespace corvane {

class BinaryResultRows;

class RawResultPage {
public:
    enum class Protocol { Text, Binary };
    explicit RawResultPage(bool streamed = false, Protocol protocol = Protocol::Text);
    ~RawResultPage();
    RawResultPage(const RawResultPage&) = delete;
    RawResultPage& operator=(const RawResultPage&) = delete;

    // Runs `sql` (a statement of our own, no values from outside) on the
    // open connection `db`; false with *error when the connection is not a
    // MariaDB/MySQL one or the statement fails.
    bool run(QSqlDatabase& db, const QString& sql, QString* error);

    // The server's id of the connection the page was run on (for a KILL).
    qint64 connectionId() const;

    // True while the connection's text is UTF-8 (else it is cp1251).
    bool utf8() const { return utf8_; }

    // The next row; false at the end, or on an error of a streamed page.
    bool next();
    // The error that ended a streamed page; empty at its normal end.
    const QString& error() const { return error_; }
    int columns() const { return columns_; }
    // The field's bytes; nullptr for NULL.
    const char* data(int column) const;
    qsizetype size(int column) const;

private:
    std::unique_ptr<BinaryResultRows> binary_;
    void* mysql_ = nullptr;
    void* result_ = nullptr;
    char** row_ = nullptr;
    unsigned long* lengths_ = nullptr;
    int columns_ = 0;
    bool utf8_ = true;
    bool streamed_ = false;
    QString error_;
};

}  // namespace corvane
