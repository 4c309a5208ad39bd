#pragma once
// The shared preview of the prepared reports (`fmPreview`, "Просмотр и
// печать документа"): the pages of the report prepared last, drawn by the
// report's page renderer at the zoom of the zoom box or of a zoom mode,
// with its own page list (a page can be deleted), page navigation, the page
// box and the status line, and printing through the print dialog.
//
// A caller hands over a text report (showReport) or a prepared document
// (showDocument); the window prepares it (the pages prepared before are
// dropped), stays on top and shows modally.
// The title and footer texts follow a language switch (the report hook of
// refresh_sgs prepares the shown report again).
#include "analysis/text_report.h"

#include <QDateTime>
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QStatusBar;
class QToolButton;

namespace corvane {

class PreviewPages;

class TfmPreview : public QDialog {
    Q_OBJECT
public:
    explicit TfmPreview(QWidget* parent = nullptr);

    enum class ZoomMode { Default, WholePage, PageWidth, ManyPages };

    // Prepares `report` and shows the window modally, on top.
    void showReport(const TextReport& report);
    // Prepares `report` into the preview without showing it.
    void prepareReport(const TextReport& report, const QDateTime& created = QDateTime::currentDateTime());
    // The same for a document prepared by its caller (a form that draws its
    // own pages); a language switch leaves it as it is.
    void showDocument(const ReportDocument& document);
    void prepareDocument(const ReportDocument& document);

    const ReportDocument& document() const { return document_; }
    int currentPage() const { return current_; }  // 1-based; 0 without pages
    int pageCount() const { return document_.pageCount(); }
    ZoomMode zoomMode() const { return zoomMode_; }
    double zoom() const { return zoom_; }  // 1.0 is 100 %

    // The handlers.
    void FormShow();
    void init();
    void ComboBox1Change();
    void numpagKeyPress(int key);
    void btAllPageClick();
    void btAllWidthClick();
    void btFitClick();
    void bt2ColumnClick();
    void btDeleteClick();
    void btFirstClick();
    void btPriorClick();
    void btNextClick();
    void btLastClick();
    void btPrintClick();
    void btCloseClick();

    // The pages on a printer set up by the caller (no dialog).
    bool printTo(QPrinter& printer) const;

    QScrollArea* frxPreview1 = nullptr;
    QToolButton* btPrint = nullptr;
    QToolButton* btAllPage = nullptr;
    QToolButton* btAllWidth = nullptr;
    QToolButton* btFit = nullptr;
    QToolButton* bt2Column = nullptr;
    QToolButton* btDelete = nullptr;
    QToolButton* btFirst = nullptr;
    QToolButton* btPrior = nullptr;
    QToolButton* btNext = nullptr;
    QToolButton* btLast = nullptr;
    QToolButton* btClose = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* numpag = nullptr;
    QStatusBar* status = nullptr;
    QLabel* statusPage = nullptr;  // the status bar's first panel

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void goToPage(int page);
    void relayout();

    TextReport report_;
    QDateTime created_;
    bool hasReport_ = false;
    ReportDocument document_;
    int current_ = 0;
    ZoomMode zoomMode_ = ZoomMode::Default;
    double zoom_ = 1.0;
    PreviewPages* pages_ = nullptr;
};

}  // namespace corvane
