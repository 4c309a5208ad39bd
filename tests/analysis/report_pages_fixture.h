/*
 * Runs report pages with the test class standing in for the program: it is both the database
 * fixture and the host the pages call. The settings a page asks for come from plain fields that a
 * test can change beforehand, and a place to show, a refusal or a failure lands in a list to check
 * afterwards. Grid columns are flattened to string lists so that a whole column compares in one
 * step. Exported workbooks are read back by a separate Python process, which keeps the check
 * independent of the program's own code.
 */
#pragma once
// Reports 3 and 4 on a reports panel against the private server: the
// panel, a host that records what the pages ask of the program, and an
// object with two tanks.
#include "analysis/windows/report_grid_view.h"
#include "analysis/windows/report_pages_host.h"
#include "analysis/windows/reports_panel.h"
#include "shell/daycount.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/test_caps.h"

#include <QDate>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTime>

#include <gtest/gtest.h>

namespace corvane::test {

class ReportPagesTest : public SchemaDatabaseTest, public ReportPagesHost {
protected:
    // ASSERT_TRUE returns only from this helper, so after a failed statement the calling test
    // still runs on.
    void exec(const QString& sql)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString() << "\n" << sql.toStdString();
    }

    // The day of the fixture's messages, and the page's period over it.
    static double day() { return EncodeDate(2024, 3, 1); }
    void setPeriod(ReportsPanel& panel, int tag, double start, double end)
    {
        // Each moment is passed twice because a period takes its day from the date field and its
        // time of day from the time field.
        panel.setPeriod(tag, {start, start, end, end});
    }
    void tickDriver(ReportsPanel& panel, const QString& name)
    {
        panel.objectChanged({name}, {true});
    }

    static obj object()
    {
        obj o;
        o.id_obj = 12;
        o.name = QStringLiteral("Камаз");
        o.gos_number = QStringLiteral("А123ВС");
        o.minfuel1 = 0;
        o.maxfuel1 = 1000;
        o.capacity1 = 100;
        o.minfuel2 = 0;
        o.maxfuel2 = 1000;
        o.capacity2 = 50;
        o.two_tanks = true;
        return o;
    }

    static QStringList column(const ReportGridView& g, int c)
    {
        QStringList out;
        for (int r = 0; r < g.rowCount(); ++r)
            out << g.cellText(r, c);
        return out;
    }
    static QStringList column(const QTableWidget& g, int c)
    {
        QStringList out;
        // QTableWidget returns null for a cell that was never set; it reads as empty text here.
        for (int r = 0; r < g.rowCount(); ++r)
            out << (g.item(r, c) ? g.item(r, c)->text() : QString());
        return out;
    }

    // ReportPagesHost
    ConnectionParams connection() override { return params(); }
    QSqlDatabase database() override { return db(); }
    DataSource dataSource() override { return source; }
    TimeRule timeRule() override { return rule; }
    int coordFormat() override { return 1; }
    std::optional<obj> selectedObject() override { return selected; }
    QString input3Name() override { return input3; }
    void showPlace(double lon, double lat) override { places.push_back({lon, lat}); }
    void refuse(const QString& text) override { refusals << text; }
    void reportFailed(const QString& text) override { failures << text; }

    DataSource source = DataSource::RemoteMySql;
    // Stored time is local time plus the offset, so 12:00 local is stored as 09:00; the daylight
    // rule is off.
    TimeRule rule{-3.0 / 24, false, 0};
    std::optional<obj> selected = object();
    QString input3;
    std::vector<std::pair<double, double>> places;
    QStringList refusals;
    QStringList failures;
};

// The workbook as openpyxl reads it: every cell of the sheet "Отчёт", row
// by row, cells joined by '|' (None as empty).
inline QStringList xlsxRows(const QString& path)
{
    // With -c, sys.argv[0] is "-c" itself, so the workbook's path is argv[1].
    const char* script = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb["Отчёт"]
for row in ws.iter_rows(values_only=True):
    print("|".join("" if v is None else str(v) for v in row))
)";
    QProcess py;
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                              : QStringLiteral("python3");
    py.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!py.waitForFinished(testCapMs(kHangCapMs)) || py.exitCode() != 0) {
        // ADD_FAILURE is used because an ASSERT cannot stand in a function that returns a value;
        // the caller gets an empty list.
        ADD_FAILURE() << "openpyxl: " << py.readAllStandardError().toStdString();
        return {};
    }
    QStringList rows = QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'));
    // print ends the last row with a newline too, so the split leaves one empty string that is no
    // row.
    if (!rows.isEmpty() && rows.back().isEmpty())
        rows.removeLast();
    return rows;
}

}  // namespace corvane::test
