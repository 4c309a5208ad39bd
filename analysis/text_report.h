#pragma once
// The text reports ("fr1" .. "fr8", "frPlan") and their pages, drawn by our
// own QPainter page renderer.
//
// A report is the text "Rich1": lines in a fixed-pitch font (Liberation
// Mono 8 pt, metric-compatible with Courier New), each with an optional
// background colour over all its characters but the last and an optional
// text colour. Preparing it lays the lines out on pages: Letter 215.9 x
// 279.4 mm, portrait with margins 10/5/10/10 mm (left/right/top/bottom) or
// landscape ("fr5", "fr7", "frPlan") with 10/10/5/10 mm; a title band on
// the first page (the template's title centred in DejaVu Sans Bold, a line
// under it); on every page the footer "Сформирован <date> <time>" at the
// left and "Страница N из M" at the right. A line wider than the page wraps
// at the last character that fits.
//
// The prepared document is a page list: a page can be deleted, the others
// keep what they show. It is drawn on any paint device (the preview's page
// pictures, a printer, a PDF file).
//
// A form that draws its pages itself (the waybill) becomes a document of
// the same kind through ReportDocument::drawn: the preview shows, deletes
// and prints its pages as it does a text report's.
#include <QColor>
#include <QDateTime>
#include <QMarginsF>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class QPainter;
class QPagedPaintDevice;

namespace corvane {

struct RichLine {
    QString text;
    QColor background;  // invalid: none
    QColor foreground;  // invalid: black
};

struct TextReport {
    QString templ;  // "fr1" .. "fr8", "frPlan"
    QVector<RichLine> lines;

    void addLine(const QString& text, const QColor& background = QColor(), const QColor& foreground = QColor());
    void addLines(const QStringList& lines);
};

// The page of a template: Letter, orientation and margins in millimetres.
QPageLayout reportPageLayout(const QString& templ);

// Pages drawn by a form of their own.
class PagePainter {
public:
    virtual ~PagePainter() = default;
    virtual QPageLayout pageLayout() const = 0;
    virtual int pageCount() const = 0;
    // Draws page `index` (0-based) in points from the paper's top-left
    // corner on a white paper.
    virtual void paintPage(QPainter& painter, int index) const = 0;
};

class ReportDocument {
public:
    ReportDocument() = default;
    // Lays the report out with the template's texts in the current
    // language; `created` is the moment of the footer.
    static ReportDocument prepare(const TextReport& report, const QDateTime& created);
    // The pages of `pages` under `title` (the print job's name); no title
    // band and no footer of ours.
    static ReportDocument drawn(const QString& title, std::shared_ptr<const PagePainter> pages);

    const QString& templ() const { return templ_; }
    QString title() const { return title_; }
    QPageLayout pageLayout() const { return layout_; }
    int pageCount() const { return int(pages_.size()); }
    // Characters of body text that fit on one line.
    int charsPerLine() const { return charsPerLine_; }

    // Removes page `index` (0-based); the other pages stay as prepared.
    void deletePage(int index);

    // Draws page `index` on `painter`, which paints a device whose whole
    // paper (no margins of its own) is `dpi` dots per inch.
    void drawPage(QPainter& painter, int index, double dpi) const;
    // Every page on a paged device (a QPrinter or QPdfWriter), whose page
    // layout is set to the report's with no margins of its own.
    bool print(QPagedPaintDevice& device) const;
    // The pages as a PDF file (through QSaveFile).
    bool writePdf(const QString& path, QString* error = nullptr) const;

    // The text of the footer's page line of page `index`.
    QString pageText(int index) const;

private:
    struct VisualLine {
        QString text;
        int coloured = 0;  // characters with the background colour
        QColor background;
        QColor foreground;
    };
    struct Page {
        int first = 0;
        int count = 0;
        int number = 1;
        bool titled = false;
    };

    QString templ_;
    QString title_;
    QString createdText_;
    QString pageTemplate_;
    QPageLayout layout_;
    int charsPerLine_ = 1;
    int total_ = 1;
    QVector<VisualLine> lines_;
    QVector<Page> pages_;
    std::shared_ptr<const PagePainter> drawn_;
};

}  // namespace corvane
