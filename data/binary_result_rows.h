#pragma once
// The rows of a query read through the binary protocol (a prepared
// statement), streamed while the server sends them, each field given as the
// text the plain protocol would have carried: the server then sends numbers,
// dates and times as they are stored instead of writing each as text, which
// for a table of a million messages is most of its work. Numbers are written
// here: integers as they are, a double (or a float, widened to a double) in
// the fewest digits that read back to the same value; dates and times as
// "2012-03-05", "09:05:03", "2012-03-05 09:05:03" with the column's
// fraction digits. Texts, blobs and decimals come as the server sends them.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

struct st_mysql;

namespace corvane {

class BinaryResultRows {
public:
    BinaryResultRows();
    ~BinaryResultRows();
    BinaryResultRows(const BinaryResultRows&) = delete;
    BinaryResultRows& operator=(const BinaryResultRows&) = delete;

    // Prepares and runs `sql` (our own statement, in the connection's
    // coding) on `mysql`; false with *error when either fails.
    bool run(st_mysql* mysql, const QByteArray& sql, QString* error);

    // The next row; false at the end or on an error (then error() says it).
    bool next();
    const QString& error() const { return error_; }
    int columns() const;
    // The field's text; nullptr for NULL. Valid until the next row.
    const char* data(int column) const;
    qsizetype size(int column) const;

private:
    struct State;
    std::unique_ptr<State> state_;
    QString error_;
};

}  // namespace corvane
