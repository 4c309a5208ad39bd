// The reports panel offscreen: the period menus through their actions and
// Tags, the periods reset, the print and export actions of the pages with a
// recording host, and the change of object.
#include "analysis/windows/report_grid_view.h"
#include "analysis/windows/reports_panel.h"
#include "shell/cp1251.h"
#include "shell/daycount.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Answers the panel's questions from fields the test sets and keeps a list of each thing the panel
// asks for. An empty csvAnswer stands for a cancelled file dialog.
struct RecordingHost : ReportsHost {
    PeriodSources sources;
    QList<TextReport> shown;
    QString csvAnswer;
    QString folder;
    QStringList opened;
    QStringList saved;  // CSV files written
    QStringList failures;

    PeriodSources periodSources() override { return sources; }
    void showReport(const TextReport& report) override { shown.append(report); }
    QString chooseCsvFile() override { return csvAnswer; }
    QString exportsFolder() override { return folder; }
    void openFile(const QString& path) override { opened.append(path); }
    void csvSaved(const QString& path) override { saved << path; }
    void exportFailed(const QString& message) override { failures.append(message); }
};

double at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, 0);
}

class ReportsPanelTest : public ::testing::Test {
protected:
    // The menu sources are in February and on 9 March, while the periods are reset to 5 March. A
    // field that a menu item changed can therefore be told from one left alone.
    void SetUp() override
    {
        panel.setHost(&host);
        host.folder = dir.path() + QLatin1Char('/');
        host.sources.now = at(2024, 3, 9, 14, 20, 5);
        host.sources.selBeginDate = at(2024, 2, 1);
        host.sources.selBeginTime = at(2024, 2, 1, 7, 45);
        host.sources.selEndDate = at(2024, 2, 3);
        host.sources.selEndTime = at(2024, 2, 3, 19, 10);
        panel.resetPeriods(at(2024, 3, 5, 12, 30));
    }

    ReportGridView* grid(const char* name) { return panel.findChild<ReportGridView*>(QLatin1String(name)); }
    QTextEdit* box(const char* name) { return panel.findChild<QTextEdit*>(QLatin1String(name)); }

    // Puts titles, two data rows and a header into report 3 for the export and print tests. The
    // titles are set apart from the rows and must outlive setRows.
    void fillSensorGrid()
    {
        ReportGridView* g = grid("sgRep3");
        g->setHorizontalHeaderLabels({QStringLiteral("  №  "), QStringLiteral("Вкл"), QStringLiteral("Выкл"),
                                      QStringLiteral("Время"), QStringLiteral("Место")});
        ReportGrid rows;
        rows.columns = 5;
        rows.addRow({});  // the title row stays the grid's
        rows.addRow({QStringLiteral("1"), QStringLiteral("10:00"), QStringLiteral("10:05"), QStringLiteral("00:05:00"),
                     QStringLiteral("Склад \"Юг\"")});
        // This row has one cell for five columns; the exports have to fill it up with empty cells.
        rows.addRow({QStringLiteral("2")});
        g->gridModel().setRows(rows);
        panel.setHeader(3, {QStringLiteral("Период:05-03-2024"), QString()});
    }

    QTemporaryDir dir;
    // The panel keeps a pointer to the host. Members are destroyed in reverse order, so declaring
    // the host first keeps it alive until the panel is gone.
    RecordingHost host;
    ReportsPanel panel;
};

TEST_F(ReportsPanelTest, PeriodsResetToTodayFromMidnightToNow)
{
    for (int tag = 2; tag <= 5; ++tag) {
        const ReportPeriod p = panel.period(tag);
        EXPECT_NEAR(startMoment(p), at(2024, 3, 5), 1e-9) << tag;
        EXPECT_NEAR(endMoment(p), at(2024, 3, 5, 12, 30), 1e-9) << tag;
    }
}

// The menu actions are shared by all pages and know no tag of their own. The button click has to
// come first, since it tells the panel which page the next triggered action is for.
TEST_F(ReportsPanelTest, MenusActOnThePageOfTheButtonsTag)
{
    // The end-time menu from report 3's button: "Конец суток".
    panel.btTime1_2Click(3);
    panel.it3->trigger();
    // The field shows 0.99999 of a day, which is 23:59:59.136, and endOf must give the same moment
    // back.
    EXPECT_EQ(panel.findChild<QTimeEdit*>(QStringLiteral("tm3_2"))->time(), QTime(23, 59, 59, 136));
    EXPECT_NEAR(panel.endOf(3), at(2024, 3, 5) + kEndOfDay, 1e-9);
    EXPECT_NEAR(panel.endOf(2), at(2024, 3, 5, 12, 30), 1e-9);
    // "С календаря выборки" from report 4's date and time buttons: the date
    // only, the time only.
    panel.btDate1_1Click(2);
    panel.itt2->trigger();
    panel.btTime1_1Click(2);
    panel.it_3->trigger();
    // The day comes from selBeginDate and the time from selBeginTime, by two separate menu
    // actions; the start under tag 4 stays at midnight of 5 March.
    EXPECT_NEAR(panel.startOf(2), at(2024, 2, 1, 7, 45), 1e-9);
    EXPECT_NEAR(panel.startOf(4), at(2024, 3, 5), 1e-9);
    panel.btDate4_2Click(5);
    panel.itt3->trigger();
    panel.btTime1_2Click(5);
    panel.it4->trigger();
    // Both halves come from "now": itt3 takes its day, 9 March, and it4 its time, 14:20:05.
    EXPECT_NEAR(panel.endOf(5), at(2024, 3, 9, 14, 20, 5), 1e-9);
}

// Digits typed into a period field with the cursor in a full section (as a
// click leaves it) replace that section; a second digit goes on in it.
// Before, a full section refused every digit and only the arrows worked.
TEST_F(ReportsPanelTest, DigitsTypedIntoAPeriodFieldReplaceTheSectionUnderTheCursor)
{
    // Key events go straight to the widget with sendEvent, which handles them before it returns;
    // the panel needs no visible window or keyboard focus.
    const auto type = [](QWidget* w, const QString& digits) {
        for (const QChar c : digits) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - '0'), Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_0 + (c.unicode() - '0'), Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
            QApplication::sendEvent(w, &release);
        }
    };
    const auto cursorAt = [](QDateTimeEdit* e, int position) {
        auto* line = e->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        // Typing over a selection would replace it in any case, so the selection is dropped to
        // test a bare cursor inside a full section.
        line->deselect();
        line->setCursorPosition(position);
        ASSERT_FALSE(line->hasSelectedText());
    };
    struct Case {
        const char* field;
        int cursor;  // inside the section typed into
        const char* digits;
        const char* shown;
    };
    // The cases build on each other: the end time starts at 12:30:00, the first turns it into
    // 14:30:00, and the second changes only the minutes of that to 14:05:00. Reordering them
    // changes the expected texts.
    for (const Case c : {Case{"tm4_2", 1, "14", "14:30:00"}, Case{"tm4_2", 4, "05", "14:05:00"},
                         Case{"tm4_1", 7, "7", "00:00:07"}, Case{"dt4_2", 1, "17", "17-03-2024"}}) {
        auto* edit = panel.findChild<QDateTimeEdit*>(QLatin1String(c.field));
        ASSERT_NE(edit, nullptr) << c.field;
        cursorAt(edit, c.cursor);
        type(edit, QLatin1String(c.digits));
        // The value is taken as the field leaves (a one-digit section is complete then).
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(edit, &out);
        EXPECT_EQ(edit->text(), QLatin1String(c.shown)) << c.field << " " << c.digits;
    }
    // The panel's period has to follow the typed fields, not just their display: the date from
    // dt4_2 and the time from tm4_2.
    EXPECT_NEAR(panel.endOf(4), at(2024, 3, 17, 14, 5), 1e-9);
}

TEST_F(ReportsPanelTest, CsvOfAPageWithItsHeaderBox)
{
    fillSensorGrid();
    host.csvAnswer = dir.filePath(QStringLiteral("r3.csv"));
    // The click picks page 3 for the export menu; the action then writes that page.
    panel.AdvGlowButton11Click(3);
    panel.itExcel2->trigger();
    QFile f(host.csvAnswer);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Header lines are filled up to the grid's five columns with semicolons, each cell is quoted,
    // and a quote inside a cell becomes a backtick, as in `Юг`. Lines end in CR LF and the text is
    // in code page 1251. Cells are not trimmed, unlike in print.
    EXPECT_EQ(f.readAll(), toCp1251(QStringLiteral("\"Период:05-03-2024\";;;;\r\n\"\";;;;\r\n"
                                                   "\"  №  \";\"Вкл\";\"Выкл\";\"Время\";\"Место\"\r\n"
                                                   "\"1\";\"10:00\";\"10:05\";\"00:05:00\";\"Склад `Юг`\"\r\n"
                                                   "\"2\";\"\";\"\";\"\";\"\"\r\n")));
    EXPECT_EQ(panel.reportHeaderLines, (QStringList{QStringLiteral("Период:05-03-2024"), QString()}));
    EXPECT_TRUE(host.failures.isEmpty());
}

TEST_F(ReportsPanelTest, CancellingTheCsvDialogWritesNothing)
{
    fillSensorGrid();
    host.csvAnswer.clear();
    // The empty answer must stop the export before anything happens: no file, no failure message
    // and no header lines taken over.
    panel.itExcel2Click(3);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(host.failures.isEmpty());
    EXPECT_TRUE(panel.reportHeaderLines.isEmpty());
}

// No header is set for this page, so its first line is built from the period itself: the start at
// midnight prints as a date alone, the end with 12:30:00.
TEST_F(ReportsPanelTest, SummaryCsvHeaderIsItsPeriod)
{
    host.csvAnswer = dir.filePath(QStringLiteral("r5.csv"));
    panel.itExcel2Click(5);
    QFile f(host.csvAnswer);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), toCp1251(QStringLiteral("\"Период:05-03-2024 - 05-03-2024 12:30:00\"\r\n\"\"\r\n\"\"\r\n\"\"\r\n")));
}

TEST_F(ReportsPanelTest, ExcelGoesToTheExportsFolderAndOpens)
{
    fillSensorGrid();
    panel.AdvGlowButton11Click(3);
    // The panel chooses the name inside the host's folder and hands the finished file to the host
    // to open; nothing asks the user for a path.
    panel.itExcel1->trigger();
    ASSERT_EQ(host.opened.size(), 1);
    EXPECT_TRUE(host.opened[0].startsWith(host.folder));
    EXPECT_TRUE(host.opened[0].endsWith(QStringLiteral(".xlsx")));
    EXPECT_TRUE(QFile::exists(host.opened[0]));
    // A second export in the same second gets its own file.
    panel.itExcel1Click(3);
    ASSERT_EQ(host.opened.size(), 2);
    EXPECT_NE(host.opened[0], host.opened[1]);
}

TEST_F(ReportsPanelTest, AnExportThatCannotBeWrittenSaysSoOnce)
{
    // The directory does not exist. Each export has to report exactly one failure, so the count
    // goes from 1 to 2, and a workbook that was never written must not be opened.
    host.folder = dir.filePath(QStringLiteral("missing/"));
    panel.itExcel1Click(1);
    EXPECT_EQ(host.failures.size(), 1);
    EXPECT_TRUE(host.opened.isEmpty());
    host.csvAnswer = dir.filePath(QStringLiteral("missing/x.csv"));
    panel.itExcel2Click(1);
    EXPECT_EQ(host.failures.size(), 2);
    EXPECT_FALSE(QFile::exists(host.csvAnswer));
}

TEST_F(ReportsPanelTest, PrintShowsTheGridAsText)
{
    fillSensorGrid();
    panel.printClick(3);
    ASSERT_EQ(host.shown.size(), 1);
    const TextReport& r = host.shown[0];
    EXPECT_EQ(r.templ, QStringLiteral("fr3"));
    ASSERT_EQ(r.lines.size(), 5);
    EXPECT_EQ(r.lines[0].text, QStringLiteral("Период:05-03-2024"));
    // K = 4: the place is not printed.
    EXPECT_EQ(r.lines[2].text, QStringLiteral("№ Вкл   Выкл  Время    "));
    EXPECT_EQ(r.lines[3].text, QStringLiteral("1 10:00 10:05 00:05:00 "));
}

TEST_F(ReportsPanelTest, ChangeOfObjectEmptiesTheReportsAndFillsTheDrivers)
{
    fillSensorGrid();
    panel.setHeader(4, {QStringLiteral("x")});
    panel.reportHeaderLines = {QStringLiteral("old")};
    // Leaves the first tab on purpose, so that the return to it at the end can be seen.
    panel.AdvOfficePager3->setCurrentIndex(2);
    // A change of object comes in two steps: this call clears what belonged to the old object, and
    // objectChanged then brings the new one's drivers.
    panel.objectChanging();
    // Only the title row is left. Its titles are read through headerText, while the cell text of
    // that row is empty.
    EXPECT_EQ(grid("sgRep3")->rowCount(), 1);
    EXPECT_EQ(grid("sgRep3")->cellText(0, 0), QString());
    EXPECT_EQ(grid("sgRep3")->headerText(1), QStringLiteral("Вкл"));
    EXPECT_TRUE(box("richrep1")->toPlainText().isEmpty());
    EXPECT_TRUE(box("richrep3")->toPlainText().isEmpty());
    EXPECT_TRUE(panel.reportHeaderLines.isEmpty());

    // The second list runs parallel to the names and says which are ticked, so the unticked
    // "Петров" is listed but not returned by tickedDrivers.
    panel.objectChanged({QStringLiteral("Иванов"), QStringLiteral("Петров"), QStringLiteral("Сидоров")},
                        {true, false, true});
    EXPECT_EQ(panel.lbDrivers->count(), 3);
    EXPECT_EQ(panel.tickedDrivers(), (QStringList{QStringLiteral("Иванов"), QStringLiteral("Сидоров")}));
    EXPECT_EQ(panel.AdvOfficePager3->currentIndex(), 0);
}

TEST_F(ReportsPanelTest, PinButtonTogglesThePinnedState)
{
    // The trailing underscore keeps the name clear of Qt's signals macro.
    int signals_ = 0;
    QObject::connect(&panel, &ReportsPanel::pinnedChanged, [&](bool) { ++signals_; });
    panel.paReportsCaptionBtn->click();
    EXPECT_TRUE(panel.isPinned());
    panel.paReportsCaptionBtn->click();
    EXPECT_FALSE(panel.isPinned());
    // One signal per click: a second one, or none on the way back, changes the count.
    EXPECT_EQ(signals_, 2);
}

}  // namespace
}  // namespace corvane
