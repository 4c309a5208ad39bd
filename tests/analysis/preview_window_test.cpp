// The preview window offscreen: the zoom box, the page box and status
// line, page deletion, the zoom modes and printing to a PDF printer.
#include "analysis/preview_navigation.h"
#include "analysis/windows/tfmpreview.h"
#include "shell/language.h"
#include "tests/support/test_caps.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Covers the preview window together with the small rules behind its zoom and page boxes. The
// first test checks those rules alone; the others prepare a text report, call the window's
// handlers directly and read back page, zoom mode and label texts. Handlers read the widgets, so a
// box must be filled before its handler is called. The last test prints to a PDF and lets an
// external tool confirm the page size and count.
TEST(PreviewNavigation, ZoomAndTypedPageRules)
{
    bool valid = true;
    EXPECT_EQ(previewZoom(QStringLiteral("abc"), &valid), 100);
    EXPECT_FALSE(valid);
    EXPECT_EQ(previewZoom(QStringLiteral("75"), &valid), 75);
    EXPECT_TRUE(valid);
    // Just whole numbers count as a zoom; a fraction or zero falls back to 100.
    EXPECT_EQ(previewZoom(QStringLiteral("7.5")), 100);
    EXPECT_EQ(previewZoom(QStringLiteral("0")), 100);
    // With page 2 of 4 showing, numbers are held within 1 to 4, while text that is not a number
    // keeps page 2.
    const struct {
        const char* typed;
        int page;
    } cases[] = {{"0", 1}, {"-3", 1}, {"999", 4}, {"abc", 2}, {"", 2}, {"3", 3}};
    for (const auto& c : cases)
        EXPECT_EQ(typedPage(QString::fromLatin1(c.typed), 2, 4), c.page) << c.typed;
    EXPECT_EQ(previewStatusText(2, 4), QStringLiteral("Страница:2. Всего страниц:4."));
    EXPECT_EQ(previewStatusText(0, 0), QString());
}

TextReport longReport(int lines)
{
    TextReport r;
    r.templ = QStringLiteral("fr1");
    for (int i = 0; i < lines; ++i)
        r.addLine(QStringLiteral("line %1").arg(i));
    return r;
}

TEST(PreviewWindow, PageBoxStatusLineAndNavigation)
{
    TfmPreview w;
    w.prepareReport(longReport(300));
    w.show();
    const int count = w.pageCount();
    // The steps below need the first, second, next-to-last and last pages to be different ones.
    ASSERT_GE(count, 4);
    EXPECT_EQ(w.currentPage(), 1);
    EXPECT_EQ(w.numpag->text(), QStringLiteral("1"));
    EXPECT_EQ(w.statusPage->text(), QStringLiteral("Страница:1. Всего страниц:%1.").arg(count));

    w.numpag->setText(QStringLiteral("999"));
    w.numpagKeyPress(Qt::Key_Return);
    EXPECT_EQ(w.currentPage(), count);
    w.numpag->setText(QStringLiteral("0"));
    w.numpagKeyPress(Qt::Key_Enter);
    EXPECT_EQ(w.currentPage(), 1);
    // Moving to page 2 first makes the next check telling: unreadable text must keep the current
    // page and not fall back to page 1.
    w.btNextClick();
    w.numpag->setText(QStringLiteral("zz"));
    w.numpagKeyPress(Qt::Key_Return);
    EXPECT_EQ(w.currentPage(), 2);
    EXPECT_EQ(w.numpag->text(), QStringLiteral("2"));
    w.btLastClick();
    EXPECT_EQ(w.currentPage(), count);
    w.btPriorClick();
    EXPECT_EQ(w.currentPage(), count - 1);
    w.btFirstClick();
    w.btPriorClick();
    EXPECT_EQ(w.currentPage(), 1);

    // Deleting lowers the count; the last page deleted leaves the boxes.
    w.btDeleteClick();
    EXPECT_EQ(w.pageCount(), count - 1);
    EXPECT_EQ(w.statusPage->text(), QStringLiteral("Страница:1. Всего страниц:%1.").arg(count - 1));
    // Stops at one page because deleting the last one follows a rule of its own, checked below.
    while (w.pageCount() > 1)
        w.btDeleteClick();
    const QString before = w.statusPage->text();
    w.btDeleteClick();
    EXPECT_EQ(w.pageCount(), 0);
    // A current page of 0 means that no page is left.
    EXPECT_EQ(w.currentPage(), 0);
    EXPECT_EQ(w.statusPage->text(), before);
    EXPECT_EQ(w.numpag->text(), QStringLiteral("1"));
}

TEST(PreviewWindow, ZoomBoxAndModes)
{
    TfmPreview w;
    w.prepareReport(longReport(10));
    w.show();
    // Starts from another mode, so the next step shows that a typed zoom also leaves it.
    w.btAllPageClick();
    EXPECT_EQ(w.zoomMode(), TfmPreview::ZoomMode::WholePage);
    w.ComboBox1->setCurrentText(QStringLiteral("75"));
    w.ComboBox1Change();
    EXPECT_EQ(w.zoomMode(), TfmPreview::ZoomMode::Default);
    EXPECT_DOUBLE_EQ(w.zoom(), 0.75);
    w.ComboBox1->setCurrentText(QStringLiteral("abc"));
    w.ComboBox1Change();
    EXPECT_DOUBLE_EQ(w.zoom(), 1.0);
    // The box is rewritten with the zoom actually used, so the bad text does not stay on screen.
    EXPECT_EQ(w.ComboBox1->currentText(), QStringLiteral("100"));
    w.bt2ColumnClick();
    EXPECT_EQ(w.zoomMode(), TfmPreview::ZoomMode::ManyPages);
    w.btFitClick();
    EXPECT_EQ(w.zoomMode(), TfmPreview::ZoomMode::Default);
    EXPECT_DOUBLE_EQ(w.zoom(), 1.0);
}

TEST(PreviewWindow, TitlesFollowTheLanguage)
{
    TfmPreview w;
    w.prepareReport(longReport(300));
    // Leaves page 1, so the last checks can tell a kept page from a reset one.
    w.btNextClick();
    ASSERT_EQ(w.document().title(), QStringLiteral("Отчет за период"));
    Language& lang = Language::instance();
    QTemporaryDir dir;
    lang.scan(dir.path());  // the built-in English is always offered
    ASSERT_EQ(lang.setlanguage(1), 1);
    // Choosing the language is not enough here; the refresh comes after it, before the texts are
    // read.
    lang.refresh_sgs();
    const QString english = w.document().title();
    const QString page = w.document().pageText(0);
    // The language object is shared by the whole process, so the texts are copied and the first
    // language restored before they are checked.
    lang.setlanguage(0);
    lang.refresh_sgs();
    EXPECT_FALSE(english.isEmpty());
    EXPECT_NE(english, QStringLiteral("Отчет за период"));
    EXPECT_FALSE(page.contains(QStringLiteral("Страница")));
    // The page shown stays.
    EXPECT_EQ(w.currentPage(), 2);
    EXPECT_EQ(w.document().title(), QStringLiteral("Отчет за период"));
}

TEST(PreviewWindowInterop, PrintsToAPdfPrinter)
{
    TfmPreview w;
    TextReport r = longReport(100);
    // A different template from the one longReport sets; the page size checked below belongs to
    // it.
    r.templ = QStringLiteral("fr7");
    w.prepareReport(r);
    w.btDeleteClick();  // the printed document is the preview's page list
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    ASSERT_TRUE(w.printTo(printer));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    // pdfinfo has to be installed. If it cannot start, or hangs past the cap, the wait returns
    // false and the test fails here.
    ASSERT_TRUE(info.waitForFinished(testCapMs(kHangCapMs)));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // A point is 1/72 inch, so this is 11 by 8.5 inches, a Letter page on its side.
    EXPECT_TRUE(out.contains(QStringLiteral("792 x 612 pts"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1").arg(w.pageCount()))))
        << out.toStdString();
}

}  // namespace
}  // namespace corvane
