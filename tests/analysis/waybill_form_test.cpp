// The printed waybill's layout: the shipped form, the lines that do not
// parse, the filling of the memos, the copy in the data root and the
// design button that opens it.
#include "analysis/waybill_form.h"
#include "analysis/windows/tfmpreview.h"
#include "analysis/windows/tfmtravel.h"
#include "shell/language.h"
#include "tests/support/test_caps.h"

#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Checks the waybill's text layout from parsing to paper. A layout is parsed into memos, each with
// a page, a rectangle in millimetres, a font, an alignment and a text; fillWaybillForm then puts a
// sheet's fields and trips into memos by name, and waybillDocument turns the form into pages to
// draw, preview or print. Loading goes through a copy on disk that is made when absent, with the
// shipped form used when that copy is bad or cannot be made. The design button is tested with a
// stub host that records failures.
QString memoName(int n)
{
    return QStringLiteral("memo%1").arg(n);
}

// Trip i runs from place i - 1 to place i and has 1.25 * i km, so a trip can be told by its texts:
// trip 26 is "Т25 - Т26" with 32.5 km.
std::vector<WaybillTrip> trips(int n)
{
    std::vector<WaybillTrip> out;
    for (int i = 1; i <= n; ++i)
        out.push_back({i, QStringLiteral("Т%1 - Т%2").arg(i - 1).arg(i), 1.25 * i});
    return out;
}

TEST(WaybillForm, TheShippedFormHasEveryMemoThePrintFills)
{
    const std::optional<WaybillForm> parsed = WaybillForm::parse(QString::fromUtf8(WaybillForm::shippedText()));
    ASSERT_TRUE(parsed);
    const WaybillForm form = *parsed;
    for (const char* name : {"memo9", "memo401", "memo8", "memo391", "memo392", "memo402", "memo403", "memo404",
                             "memo395", "memo396", "memo60", "memo69", "memo39", "memo57", "memo67", "memo92",
                             "memo381"}) {
        const FormMemo* m = form.memo(QLatin1String(name));
        ASSERT_NE(m, nullptr) << name;
        EXPECT_EQ(m->page, 1) << name;
    }
    // A trip row takes three memos on the back page: number, places and kilometres.
    for (int row = 1; row <= WaybillForm::kTripRows; ++row)
        for (int n : {WaybillForm::tripNumberMemo(row), WaybillForm::tripPlacesMemo(row), WaybillForm::tripKmMemo(row)}) {
            const FormMemo* m = form.memo(memoName(n));
            ASSERT_NE(m, nullptr) << n;
            EXPECT_EQ(m->page, 2) << n;
        }
    EXPECT_EQ(form.memo(memoName(WaybillForm::tripNumberMemo(27))), nullptr);
    // Names are looked up with letter case ignored.
    EXPECT_EQ(form.memo(QStringLiteral("MEMO391")), form.memo(QStringLiteral("memo391")));
    EXPECT_EQ(form.memo(QStringLiteral("okud"))->text, QStringLiteral("0345001"));
    EXPECT_EQ(form.memo(QStringLiteral("title"))->text, QStringLiteral("ПУТЕВОЙ ЛИСТ ЛЕГКОВОГО АВТОМОБИЛЯ №"));
    EXPECT_TRUE(form.memo(QStringLiteral("title"))->bold);
    // Every memo lies inside the margins of its A4 landscape page.
    const QRectF area = form.pageLayout().paintRect(QPageLayout::Millimeter);
    // A4 landscape is 297 by 210 mm; less 20 mm each way this leaves 277 by 190, the area that
    // memo rectangles are measured in.
    EXPECT_NEAR(area.width(), 277, 0.01);
    EXPECT_NEAR(area.height(), 190, 0.01);
    for (const FormMemo& m : form.memos())
        EXPECT_TRUE(QRectF(QPointF(0, 0), area.size()).contains(m.rectMm)) << m.name.toStdString();
}

TEST(WaybillForm, ALineThatDoesNotParseIsNamed)
{
    struct Case {
        const char* layout;
        int line;
        const char* reason;  // a part of the reason
    };
    // The two cases about the margins follow from the 277 by 190 mm area: 270 + 10 and 186 + 5
    // both pass its edge. An alignment may not name two horizontal or two vertical places, repeat
    // a letter or be empty. A layout without a single memo is an error too, though its comment
    // line is valid.
    const Case cases[] = {
        {"# comment\n\nmemo9; 1; 0 0 10 5; 8; l", 3, "шесть полей"},
        {"memo9; 1; 0 0 10 5; 8; l; ok\nmemo8; 3; 0 0 10 5; 8; l; x", 2, "страница"},
        {"memo9; 0; 0 0 10 5; 8; l; x", 1, "страница"},
        {"memo9; 1; 0 0 10; 8; l; x", 1, "четыре числа"},
        {"memo9; 1; 0 0 1,5 5; 8; l; x", 1, "четыре числа"},
        {"memo9; 1; 0 -1 10 5; 8; l; x", 1, "четыре числа"},
        {"memo9; 1; 0 0 0 5; 8; l; x", 1, "четыре числа"},
        {"memo9; 1; 270 0 10 5; 8; l; x", 1, "выходит за поля"},
        {"memo9; 1; 0 186 10 5; 8; l; x", 1, "выходит за поля"},
        {"memo9; 1; 0 0 10 5; 0; l; x", 1, "шрифт"},
        {"memo9; 1; 0 0 10 5; 73; l; x", 1, "шрифт"},
        {"memo9; 1; 0 0 10 5; 8x; l; x", 1, "шрифт"},
        {"memo9; 1; 0 0 10 5; 8bb; l; x", 1, "шрифт"},
        {"memo9; 1; 0 0 10 5; 8; lc; x", 1, "выравнивание"},
        {"memo9; 1; 0 0 10 5; 8; tb; x", 1, "выравнивание"},
        {"memo9; 1; 0 0 10 5; 8; ff; x", 1, "выравнивание"},
        {"memo9; 1; 0 0 10 5; 8; q; x", 1, "выравнивание"},
        {"memo9; 1; 0 0 10 5; 8; ; x", 1, "выравнивание"},
        {" ; 1; 0 0 10 5; 8; l; x", 1, "имени"},
        {"# only a comment\n", 1, "нет ни одного поля"},
    };
    for (const Case& c : cases) {
        WaybillForm::ParseError error;
        EXPECT_FALSE(WaybillForm::parse(QString::fromUtf8(c.layout), &error)) << c.layout;
        EXPECT_EQ(error.line, c.line) << c.layout;
        EXPECT_TRUE(error.reason.contains(QString::fromUtf8(c.reason))) << c.layout << ": " << error.reason.toStdString();
    }
}

TEST(WaybillForm, FieldsOfALine)
{
    // The text is the rest of the line after the fifth semicolon, so a semicolon inside it stays.
    // In the layout \n stands for a line break and a doubled backslash for a single one; the
    // literal here doubles them once more for C++. The CR before the line end does not become part
    // of the text.
    const std::optional<WaybillForm> form = WaybillForm::parse(QString::fromUtf8(
        "a; 2; 1.5 2 30.25 6; 12bi; rbfuw; one; two\\nthree \\\\ four\r\n"
        "-; 1; 0 0 277 190; 8; -; \n"
        "A; 1; 0 0 5 5; 8; c; second of the name\n"));
    ASSERT_TRUE(form);
    ASSERT_EQ(form->memos().size(), 3);
    const FormMemo& a = form->memos()[0];
    EXPECT_EQ(a.page, 2);
    EXPECT_EQ(a.rectMm, QRectF(1.5, 2, 30.25, 6));
    EXPECT_EQ(a.fontSize, 12);
    EXPECT_TRUE(a.bold);
    EXPECT_TRUE(a.italic);
    EXPECT_EQ(a.align, Qt::AlignRight | Qt::AlignBottom);
    EXPECT_TRUE(a.frame);
    EXPECT_TRUE(a.underline);
    EXPECT_TRUE(a.wrap);
    EXPECT_EQ(a.text, QStringLiteral("one; two\nthree \\ four"));
    // A dash as the name gives a memo without one, and a dash as the alignment gives left and
    // vertically centred. The 277 by 190 mm rectangle equals the whole area, so touching the edge
    // is allowed.
    const FormMemo& fixed = form->memos()[1];
    EXPECT_TRUE(fixed.name.isEmpty());
    EXPECT_EQ(fixed.align, Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_FALSE(fixed.frame || fixed.underline || fixed.wrap);
    // The first memo of a name is the one filled.
    WaybillForm f = *form;
    EXPECT_TRUE(f.setText(QStringLiteral("A"), QStringLiteral("filled")));
    EXPECT_EQ(f.memos()[0].text, QStringLiteral("filled"));
    EXPECT_EQ(f.memos()[2].text, QStringLiteral("second of the name"));
    // The dash stands for no name in the layout, so it must not find the unnamed memo.
    EXPECT_FALSE(f.setText(QStringLiteral("-"), QStringLiteral("x")));
}

TEST(WaybillForm, TheFillWritesTheFirst26TripsAndEmptiesTheRest)
{
    WaybillForm form = WaybillForm::shipped();
    WaybillSheet sheet;
    // memo999 matches no memo; the fill is expected to pass over it and still write the other
    // values.
    sheet.fields = {{QStringLiteral("memo391"), QStringLiteral("А123ВС")},
                    {QStringLiteral("memo67"), QStringLiteral("42")},
                    {QStringLiteral("memo999"), QStringLiteral("not in the form")}};
    // Three trips more than the form has rows.
    sheet.trips = trips(29);
    sheet.tripFontSize = 14;
    fillWaybillForm(form, sheet);
    EXPECT_EQ(form.memo(QStringLiteral("memo391"))->text, QStringLiteral("А123ВС"));
    EXPECT_EQ(form.memo(QStringLiteral("memo67"))->text, QStringLiteral("42"));
    EXPECT_EQ(form.memo(memoName(WaybillForm::tripNumberMemo(26)))->text, QStringLiteral("26"));
    EXPECT_EQ(form.memo(memoName(WaybillForm::tripPlacesMemo(26)))->text, QStringLiteral("Т25 - Т26"));
    EXPECT_EQ(form.memo(memoName(WaybillForm::tripKmMemo(26)))->text, QStringLiteral("32.5"));
    EXPECT_EQ(form.memo(memoName(WaybillForm::tripPlacesMemo(1)))->fontSize, 14);
    for (const FormMemo& m : form.memos())
        EXPECT_FALSE(m.text.contains(QStringLiteral("Т26 - Т27"))) << m.name.toStdString();

    // A second fill with fewer trips leaves no row of the first behind.
    sheet.trips = trips(3);
    fillWaybillForm(form, sheet);
    EXPECT_EQ(form.memo(memoName(WaybillForm::tripPlacesMemo(3)))->text, QStringLiteral("Т2 - Т3"));
    for (int n : {WaybillForm::tripNumberMemo(4), WaybillForm::tripPlacesMemo(4), WaybillForm::tripKmMemo(26)})
        EXPECT_TRUE(form.memo(memoName(n))->text.isEmpty()) << n;

    // The filled form draws its two pages: something on the paper.
    const ReportDocument doc = waybillDocument(form);
    ASSERT_EQ(doc.pageCount(), 2);
    for (int page = 0; page < 2; ++page) {
        // Half of A4 landscape in points, 842 by 595, goes with the 36 given to drawPage, half of
        // 72 per inch. The gray start shows that the white at 2, 2 was painted as paper by
        // drawPage.
        QImage image(842 / 2, 595 / 2, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QPainter p(&image);
        doc.drawPage(p, page, 36);
        p.end();
        EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        EXPECT_GT(dark, 200) << page;
    }
}

TEST(WaybillForm, TheCopyIsMadeOnFirstUseAndItsProblemsAreNamed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("travel_form.txt"));
    LoadedWaybillForm loaded = loadWaybillForm(path);
    EXPECT_TRUE(loaded.problem.isEmpty()) << loaded.problem.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), WaybillForm::shippedText());
    // A QFile that is open cannot be opened again, so it is closed before the rewrite.
    f.close();

    // Bytes that are no UTF-8 on line 2.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("memo9; 1; 0 0 10 5; 8; l; ok\nmemo8; 1; 0 0 10 5; 8; l; \xC0\xE1\n");
    f.close();
    loaded = loadWaybillForm(path);
    EXPECT_TRUE(loaded.problem.contains(QStringLiteral("строка 2"))) << loaded.problem.toStdString();
    EXPECT_TRUE(loaded.problem.contains(QStringLiteral("UTF-8")));
    // The two-line copy has no memo381, so finding it proves that another form was returned in its
    // place.
    EXPECT_NE(loaded.form.memo(QStringLiteral("memo381")), nullptr);  // the shipped form

    // A copy that cannot be made: the shipped form, with the reason.
    loaded = loadWaybillForm(dir.filePath(QStringLiteral("missing/travel_form.txt")));
    EXPECT_TRUE(loaded.problem.contains(QStringLiteral("missing/travel_form.txt"))) << loaded.problem.toStdString();
    EXPECT_NE(loaded.form.memo(QStringLiteral("memo381")), nullptr);
}

TEST(WaybillFormInterop, ThePreviewShowsAndPrintsTheFormAfterATextReport)
{
    TfmPreview w;
    TextReport r;
    r.templ = QStringLiteral("fr1");
    r.addLine(QStringLiteral("text report"));
    w.prepareReport(r);
    WaybillForm form = WaybillForm::shipped();
    fillWaybillForm(form, WaybillSheet{{}, trips(2), 10});
    w.prepareDocument(waybillDocument(form));
    EXPECT_EQ(w.pageCount(), 2);
    EXPECT_EQ(w.currentPage(), 1);
    // A language switch prepares the last text report again; the form
    // shown stays.
    Language& lang = Language::instance();
    // The empty directory brings no language files, yet language 1 can be chosen. Language is one
    // object for the whole process, so language 0 is chosen again before the test goes on.
    QTemporaryDir dir;
    lang.scan(dir.path());
    ASSERT_EQ(lang.setlanguage(1), 1);
    lang.refresh_sgs();
    lang.setlanguage(0);
    lang.refresh_sgs();
    EXPECT_EQ(w.pageCount(), 2);
    EXPECT_EQ(w.document().pageLayout().pageSize().id(), QPageSize::A4);
    // The printer gets the preview's pages: the first deleted, one left.
    w.btDeleteClick();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("w.pdf")));
    ASSERT_TRUE(w.printTo(printer));
    // pdfinfo reads the file independently of Qt; it has to be installed, otherwise
    // waitForFinished fails here.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("w.pdf"))});
    ASSERT_TRUE(info.waitForFinished(testCapMs(kHangCapMs)));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << out.toStdString();
    // A4 landscape.
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12][.0-9]* x 595"))))
        << out.toStdString();
}

// Receives the URLs that would have gone to the desktop. QDesktopServices calls the slot by its
// name through the meta-object, so the class needs Q_OBJECT and the .moc included at the end.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

// A host without a waybill request: it serves just the design button, with paths in a temporary
// directory and failures collected.
class DesignHost : public TravelHost {
public:
    std::optional<WaybillRequest> waybillRequest() override { return std::nullopt; }
    ConnectionParams travelConnection() override { return {}; }
    QString travelFile() override { return dir.filePath(QStringLiteral("travel.txt")); }
    void travelFailed(const QString& text) override { failures << text; }
    QString travelFormFile() override { return formPath; }
    void showWaybill(const ReportDocument&) override {}

    QTemporaryDir dir;
    // Built from dir, so it has to be declared after it: members are initialised in declaration
    // order.
    QString formPath = dir.filePath(QStringLiteral("travel_form.txt"));
    QStringList failures;
};

TEST(WaybillForm, TheDesignButtonOpensTheCopyInTheEditor)
{
    OpenedUrls opened;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    DesignHost host;
    TfmTravel w;
    w.setHost(&host);
    EXPECT_EQ(w.AdvGlowButton3->text(), QStringLiteral("Править дизайн отчета"));
    w.AdvGlowButton3->click();
    // The handler is global to the process and refers to a local object, so it is removed before
    // an ASSERT can leave the test.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(host.formPath));
    EXPECT_TRUE(QFile::exists(host.formPath));  // made before it is opened
    EXPECT_TRUE(host.failures.isEmpty());
    // Where it cannot be made: a message and nothing opened.
    host.formPath = host.dir.filePath(QStringLiteral("missing/travel_form.txt"));
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    w.AdvGlowButton3->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    EXPECT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(host.failures.size(), 1);
}

}  // namespace
}  // namespace corvane::test

#include "waybill_form_test.moc"
