/*
 * Turns report lines into numbered pages and paints them in points, scaled to the device's
 * resolution. prepare() wraps the lines and gives each page a range of them, while drawn() takes
 * its pages from a painter passed in. Both fill the same page list; deletePage() removes entries
 * from it and drawPage() looks them up, so print(), and writePdf() through it, put out just the
 * pages still listed.
 */
#include "analysis/text_report.h"

#include "analysis/page_units.h"
#include "shell/application.h"
#include "shell/language_headers.h"

#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// Layout in points (1/72 inch).
constexpr double kBodyPixels = 8.0;       // 8 pt body text
// 0.6 × 8 = 4.8 points. prepare() divides by it to wrap and drawPage() multiplies by it to place
// glyphs, so text stays inside the margins only while both use this value.
constexpr double kPitch = 0.6 * kBodyPixels;  // advance of a fixed-pitch glyph
constexpr double kLineHeight = 9.5;
constexpr double kTextGapX = 2.0;
constexpr double kTextGapY = 1.0;
constexpr double kTitleBand = 30.0;
constexpr double kTitlePixels = 12.0;     // 16 px at 96 dpi
constexpr double kFooterBand = 16.0;

QFont bodyFont()
{
    QFont f(QStringLiteral("Liberation Mono"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    // A pixel is a point here, because drawPage() scales the painter by dpi / 72. A size set in
    // points would be scaled by the resolution twice.
    f.setPixelSize(int(kBodyPixels));
    return f;
}

QFont titleFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(int(kTitlePixels));
    return f;
}

QFont footerFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(8);
    return f;
}

QString macroDate(const QDateTime& at)
{
    return at.toString(QString::fromLatin1(kShortDateFormat));
}

}  // namespace

void TextReport::addLine(const QString& text, const QColor& background, const QColor& foreground)
{
    lines.append(RichLine{text, background, foreground});
}

void TextReport::addLines(const QStringList& texts)
{
    for (const QString& t : texts)
        addLine(t);
}

QPageLayout reportPageLayout(const QString& templ)
{
    const bool landscape = templ == QLatin1String("fr5") || templ == QLatin1String("fr7")
        || templ == QLatin1String("frPlan");
    // Margins left, top, right, bottom.
    const QMarginsF margins = landscape ? QMarginsF(10, 5, 10, 10) : QMarginsF(10, 10, 5, 10);
    return QPageLayout(QPageSize(QPageSize::Letter), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       margins, QPageLayout::Millimeter);
}

ReportDocument ReportDocument::prepare(const TextReport& report, const QDateTime& created)
{
    ReportDocument doc;
    doc.templ_ = report.templ;
    const ReportTemplateTexts texts = reportTemplateTexts(report.templ);
    doc.title_ = texts.memo1;
    // Date and time are filled in once, so every page and every later printing shows the same
    // moment; the page placeholders wait for pageText().
    doc.createdText_ = QString(texts.sysmemo4)
                           .replace(QStringLiteral("[DATE]"), macroDate(created))
                           .replace(QStringLiteral("[TIME]"), created.toString(QStringLiteral("hh:mm:ss")));
    doc.pageTemplate_ = texts.sysmemo3;
    doc.layout_ = reportPageLayout(report.templ);

    const QRectF paint = doc.layout_.paintRect(QPageLayout::Point);
    // Portrait: 612 points of paper less about 42.5 of margins and 4 of gaps leave 565.5, and
    // 565.5 / 4.8 gives 117 characters.
    doc.charsPerLine_ = std::max(1, int(std::floor((paint.width() - 2 * kTextGapX) / kPitch)));

    // The lines, wrapped at the width.
    for (const RichLine& line : report.lines) {
        const int colouredTotal = line.background.isValid() ? std::max(0, int(line.text.size()) - 1) : 0;
        int at = 0;
        // The body runs at least once, so an empty line still takes up one line on the page.
        do {
            VisualLine v;
            v.text = line.text.mid(at, doc.charsPerLine_);
            // The part of the coloured run that falls into this piece. At 117 characters a line, a
            // coloured line of 150 has 149 to colour: 117 in the first piece, then 149 - 117 = 32
            // of the remaining 33.
            v.coloured = std::clamp(colouredTotal - at, 0, int(v.text.size()));
            v.background = line.background;
            v.foreground = line.foreground;
            doc.lines_.append(v);
            at += doc.charsPerLine_;
        } while (at < line.text.size());
    }

    // Pages: the title band on the first, the footer on all.
    const double body = paint.height() - kFooterBand - 2 * kTextGapY;
    // In portrait the body is about 717 points high: (717 - 30) / 9.5 gives 72 lines on the first
    // page and 717 / 9.5 gives 75 on the others. The minimum of 1 keeps the page loop advancing.
    const int perFirst = std::max(1, int(std::floor((body - kTitleBand) / kLineHeight)));
    const int perOther = std::max(1, int(std::floor(body / kLineHeight)));
    int first = 0;
    int number = 1;
    // A report without lines still gets one page, with the title and the footer.
    do {
        Page p;
        p.first = first;
        p.titled = number == 1;
        p.count = std::min(int(doc.lines_.size()) - first, p.titled ? perFirst : perOther);
        p.number = number++;
        doc.pages_.append(p);
        first += p.count;
    } while (first < doc.lines_.size());
    doc.total_ = int(doc.pages_.size());
    return doc;
}

ReportDocument ReportDocument::drawn(const QString& title, std::shared_ptr<const PagePainter> pages)
{
    ReportDocument doc;
    doc.title_ = title;
    doc.drawn_ = std::move(pages);
    // Without a painter the page list stays empty, so drawPage() returns at its index check.
    if (!doc.drawn_)
        return doc;
    doc.layout_ = doc.drawn_->pageLayout();
    doc.total_ = doc.drawn_->pageCount();
    for (int i = 0; i < doc.total_; ++i) {
        Page p;
        p.number = i + 1;
        doc.pages_.append(p);
    }
    return doc;
}

// Numbers and total are not recomputed: with page 2 of 3 deleted, the footers still read 1 of 3
// and 3 of 3. An index outside the list is ignored.
void ReportDocument::deletePage(int index)
{
    if (index >= 0 && index < pages_.size())
        pages_.removeAt(index);
}

QString ReportDocument::pageText(int index) const
{
    if (index < 0 || index >= pages_.size())
        return QString();
    return QString(pageTemplate_)
        .replace(QStringLiteral("[PAGE#]"), QString::number(pages_[index].number))
        .replace(QStringLiteral("[TOTALPAGES#]"), QString::number(total_));
}

void ReportDocument::drawPage(QPainter& painter, int index, double dpi) const
{
    if (index < 0 || index >= pages_.size())
        return;
    const Page& page = pages_[index];
    painter.save();
    painter.scale(dpi / 72.0, dpi / 72.0);
    const QRectF paper = layout_.fullRectPoints();
    painter.fillRect(paper, Qt::white);
    if (drawn_) {
        painter.save();
        // Goes by the stored number, not by the index: once page 2 is deleted, index 1 holds page
        // 3, which the painter knows as 2.
        drawn_->paintPage(painter, page.number - 1);
        painter.restore();
        painter.restore();
        return;
    }
    const QRectF area = layout_.paintRect(QPageLayout::Point);
    double y = area.top();
    if (page.titled) {
        painter.setFont(titleFont());
        painter.setPen(Qt::black);
        painter.drawText(QRectF(area.left(), y, area.width(), kTitleBand - 6), Qt::AlignCenter, title_);
        painter.setPen(QPen(Qt::black, 1.0));
        painter.drawLine(QPointF(area.left(), y + kTitleBand - 4), QPointF(area.right(), y + kTitleBand - 4));
        y += kTitleBand;
    }
    y += kTextGapY;
    const QFont body = bodyFont();
    painter.setFont(body);
    // drawText() at a point expects the baseline, so glyphs are set 8 × 0.83 = 6.64 points, plus
    // half a point, below the top of their line.
    const double ascent = kBodyPixels * 0.83;
    const double x0 = area.left() + kTextGapX;
    for (int i = 0; i < page.count; ++i) {
        const VisualLine& line = lines_[page.first + i];
        // Filled before the glyphs are drawn, or it would cover them.
        if (line.coloured > 0 && line.background.isValid())
            painter.fillRect(QRectF(x0, y, line.coloured * kPitch, kLineHeight), line.background);
        painter.setPen(line.foreground.isValid() ? line.foreground : QColor(Qt::black));
        // Glyph by glyph at the fixed pitch, so columns line up whatever the
        // font's hinting does.
        for (int c = 0; c < line.text.size(); ++c)
            if (!line.text[c].isSpace())
                painter.drawText(QPointF(x0 + c * kPitch, y + ascent + 0.5), QString(line.text[c]));
        y += kLineHeight;
    }
    painter.setFont(footerFont());
    painter.setPen(Qt::black);
    const QRectF footer(area.left(), area.bottom() - kFooterBand, area.width(), kFooterBand);
    painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, createdText_);
    painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter, pageText(index));
    painter.restore();
}

bool ReportDocument::print(QPagedPaintDevice& device) const
{
    QPageLayout paper = layout_;
    // drawPage() already keeps the text inside the margins of layout_. If the device applied them
    // too, everything would be shifted twice.
    paper.setMinimumMargins(QMarginsF());
    paper.setMargins(QMarginsF());
    device.setPageLayout(paper);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double dpi = device.logicalDpiX();
    for (int i = 0; i < pages_.size(); ++i) {
        // The device starts on its first page, so a new one is asked for before every page but the
        // first.
        if (i > 0 && !device.newPage())
            return false;
        drawPage(painter, i, dpi);
    }
    return painter.end();
}

bool ReportDocument::writePdf(const QString& path, QString* error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, file.errorString());
        return false;
    }
    bool ok = false;
    {
        // The writer lives in a scope of its own, so it is destroyed before the file under it is
        // committed.
        QPdfWriter pdf(&file);
        pdf.setTitle(title_);
        pdf.setCreator(QStringLiteral("Corvane"));
        ok = print(pdf);
    }
    // QSaveFile replaces the target only on a successful commit, so after a failure an earlier
    // file at this path is still intact.
    if (!ok || !file.commit()) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

}  // namespace corvane
