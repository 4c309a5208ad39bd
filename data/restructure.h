#pragma once
// Data-source mode 6 keeps the messages of each object in a table of its own
// (sgps_coords<id>). restructure_base makes sure every object of gps_objects
// has its table and moves the rows of the shared gps_coords into them, one
// object at a time: copy, check that every row arrived unchanged, and only
// then delete that object's rows from gps_coords. The rows of a failed copy
// stay in gps_coords and are logged; rows of objects that gps_objects does
// not know stay there too. restrlog.txt records "Start: " and "Stop: ".
#include "data/log_sink.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace corvane {

class SqlRunner;

// create_table_gps_data: creates sgps_coords<idObj> when it does not exist,
// on the main connection. Throws DbError when the statement fails.
void create_table_gps_data(SqlRunner& runner, qint32 idObj);

struct RestructureReport {
    int objects = 0;
    QList<qint32> tablesFailed;  // objects whose table could not be made
    QList<qint32> moved;         // objects whose rows were moved
    QList<qint32> copyFailed;    // objects whose rows stay in gps_coords
    qint64 rowsMoved = 0;
    qint64 rowsLeft = 0;         // rows still in gps_coords at the end
    QStringList lines;           // the lines of restrlog.txt
};

class Restructurer {
public:
    // `logPath`: restrlog.txt (default appDir() + "restrlog.txt").
    Restructurer(SqlRunner& runner, LogSink log = {}, QString logPath = QString());

    void restructure_base();

    const RestructureReport& report() const { return m_report; }

    // The copy statement of one object: every row of gps_coords of that
    // object up to id `maxId`, with date and time joined into mtime.
    static QString copyStatement(qint32 idObj, qint64 maxId);

private:
    void addLine(const QString& line, bool toStatusLog);
    void writeLog();
    bool moveObject(qint32 idObj, int position, int count);

    SqlRunner& m_runner;
    LogSink m_log;
    QString m_logPath;
    RestructureReport m_report;
};

}  // namespace corvane
