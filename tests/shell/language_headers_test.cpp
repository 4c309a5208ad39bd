// The header rows, chart texts and report texts that refresh_sgs writes.
#include "shell/language_headers.h"

#include "shell/language.h"

#include <QDir>

#include <gtest/gtest.h>

#include "tests/shell/qt_print.h"

namespace corvane {
namespace CORVANE_TU {

// Language::instance() is one object shared by every test in the process, so a language chosen in
// one test would carry over into the next. The fixture therefore sets index 0, Russian, both
// before and after each test.
class LanguageHeaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Scanning a folder that isn't there leaves the two languages that need no file: Russian
        // at 0 and English at 1.
        Language::instance().scan(QDir::tempPath() + "/corvane-no-such-folder");
        Language::instance().setlanguage(0);
    }
    void TearDown() override { Language::instance().setlanguage(0); }
};

// Turns the UTF-8 literals into a list, so that one comparison checks a row's texts, their order
// and their number.
QStringList u8(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* t : texts)
        out.append(QString::fromUtf8(t));
    return out;
}

TEST_F(LanguageHeaders, GridHeadersInBothLanguages)
{
    EXPECT_EQ(gridHeaderTexts("sgRep4"),
              u8({"  №  ", "Дата", "Время", "Бак #1", "Бак #2", "Доп. информация"}));
    EXPECT_EQ(gridHeaderTexts("fmPolygon.lvLines"),
              u8({"Код", "Категория", "Description", "Наименование"}));
    EXPECT_EQ(gridHeaderTexts("sgRaces").size(), 7);
    EXPECT_EQ(gridHeaderTexts("sgRaces").last(), QString::fromUtf8("Топливо, л"));

    // The texts are looked up in the language in use at the moment of the call, so the same key
    // now gives the English row with no refresh_sgs in between.
    Language::instance().setlanguage(1);
    EXPECT_EQ(gridHeaderTexts("sgRep4"),
              u8({"  №  ", "Date", "Time", "Tank #1", "Tank #2", "Extra info"}));
    // The number columns and "Description" stay as they are.
    EXPECT_EQ(gridHeaderTexts("fmPolygon.lvLines"), u8({"Code", "Category", "Description", "Name"}));
    EXPECT_EQ(gridHeaderTexts("sgReport").first(), QString::fromUtf8("№"));
    // The padding of the number column belongs to the text and differs by grid: two spaces each
    // side in sgRep4, none in sgReport, one here.
    EXPECT_EQ(gridHeaderTexts("fmAddObject.sgCalibr2").first(), QString::fromUtf8(" № "));
}

TEST_F(LanguageHeaders, EveryListedGridHasAHeaderAndUnknownOnesNone)
{
    const QStringList grids = captionGrids();
    EXPECT_EQ(grids.size(), 14);
    // The keys come from captionGrids itself, so a listed grid without a header row fails here.
    // The ASSERT matters because the inner loop would pass silently on an empty list.
    for (const QString& g : grids) {
        const QStringList headers = gridHeaderTexts(g);
        ASSERT_FALSE(headers.isEmpty()) << g.toStdString();
        for (const QString& h : headers)
            EXPECT_FALSE(h.isEmpty()) << g.toStdString();
    }
    EXPECT_TRUE(gridHeaderTexts("sgNoSuchGrid").isEmpty());
}

TEST_F(LanguageHeaders, ChartTextsOfTheThreeChartWindows)
{
    for (const char* window : {"fmFuelDiagram", "fmIn4", "fmSpeedDiag"}) {
        const QStringList texts = chartTexts(window);
        // Must be an ASSERT: the Chart... constants below are used as positions in this list, and
        // at() needs them in range.
        ASSERT_EQ(texts.size(), 12) << window;
        EXPECT_EQ(texts.at(ChartEditorTitle), QString::fromUtf8("Редактирование параметров диаграммы"));
        EXPECT_EQ(texts.at(ChartPreviewTitle), QString::fromUtf8("Печатать диаграмму..."));
        EXPECT_EQ(texts.at(ChartZoom), QString::fromUtf8("Масштаб диаграммы"));
        EXPECT_EQ(texts.at(ChartDepth), QString::fromUtf8("Длина стенок диаграммы"));
    }
    Language::instance().setlanguage(1);
    EXPECT_EQ(chartTexts("fmIn4").at(ChartPrint), "Print chart");
    EXPECT_TRUE(chartTexts("fmNoChart").isEmpty());
}

TEST_F(LanguageHeaders, ReportTemplateTexts)
{
    EXPECT_EQ(captionReports().size(), 10);
    const ReportTemplateTexts fr5 = reportTemplateTexts("fr5");
    EXPECT_EQ(fr5.memo1, QString::fromUtf8("Отчет по завершенным расписаниям"));
    // The bracketed fields are the same in both languages; only the words around them are
    // translated.
    EXPECT_EQ(fr5.sysmemo3, "Страница [PAGE#] из [TOTALPAGES#]");
    EXPECT_EQ(fr5.sysmemo4, "Сформирован [DATE] [TIME]");
    EXPECT_EQ(reportTemplateTexts("fmSliv.fr4").memo1,
              QString::fromUtf8("Отчет по заправкам и сливам топлива"));

    Language::instance().setlanguage(1);
    const ReportTemplateTexts plan = reportTemplateTexts("frPlan");
    EXPECT_EQ(plan.memo1, "Event calendar report");
    EXPECT_EQ(plan.sysmemo3, "Page [PAGE#] of [TOTALPAGES#]");
    EXPECT_EQ(plan.sysmemo4, "Created [DATE] [TIME]");
    // An unknown report is no error: it gives a result whose memo1 is empty.
    EXPECT_TRUE(reportTemplateTexts("fr9").memo1.isEmpty());
}

}  // namespace
}  // namespace corvane
