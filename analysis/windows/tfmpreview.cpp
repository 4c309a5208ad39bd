/*
 * Shows a paged document in a scroll area with zoom, navigation, page deletion and printing. The
 * prepare methods fill document_ and set current_; handlers then change current_, zoomMode_ or
 * zoom_, call relayout to size and repaint PreviewPages, and call init to refresh the page box and
 * status line. PreviewPages only draws: it reads document_ through a pointer and takes its first
 * page, page count and scale from relayout. A report is kept beside its document so that a
 * language switch can prepare it again.
 */
#include "analysis/windows/tfmpreview.h"

#include "analysis/preview_navigation.h"
#include "shell/language.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace corvane {

// The pages shown: the current one, or the current and the next side by
// side in the two-column mode, at `scale` (1.0: 96 dots per inch).
class PreviewPages : public QWidget {
public:
    explicit PreviewPages(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("previewPages")); }

    // Not owned: it points at the document_ member of TfmPreview, which has to outlive the
    // painting.
    const ReportDocument* document = nullptr;
    // TfmPreview counts pages from 1 in current_, so relayout subtracts one.
    int first = 0;  // 0-based
    int shown = 1;
    double scale = 1.0;

    static constexpr int kGap = 10;

    // Page size in pixels, from points (72 per inch) to 96 dots per inch times the scale. A page
    // of 595 x 842 points gives 793 x 1123 at scale 1.
    QSize pagePixels() const
    {
        if (!document)
            return QSize();
        const QSizeF pts = document->pageLayout().fullRectPoints().size();
        return QSize(int(std::lround(pts.width() / 72 * 96 * scale)), int(std::lround(pts.height() / 72 * 96 * scale)));
    }

    void relayout()
    {
        const QSize page = pagePixels();
        // A gap surrounds each page: two pages of 793 x 1123 need 10 + 2 * 803 = 1616 by 1143
        // pixels.
        resize(kGap + shown * (page.width() + kGap), page.height() + 2 * kGap);
        // Turning to another page of the same size does not change the widget's size, so the
        // repaint has to be asked for.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        if (!document)
            return;
        const QSize page = pagePixels();
        // In two-column mode the last page has no successor, and the right-hand place stays grey.
        for (int k = 0; k < shown && first + k < document->pageCount(); ++k) {
            const QRect r(kGap + k * (page.width() + kGap), kGap, page.width(), page.height());
            // The shift to the page's corner must be undone before the border is drawn, as r is in
            // widget coordinates.
            p.save();
            p.translate(r.topLeft());
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            // The resolution has to match the one in pagePixels, otherwise the contents would not
            // fit the frame.
            document->drawPage(p, first + k, 96 * scale);
            p.restore();
            p.setPen(Qt::black);
            // A one-pixel pen draws the right and bottom edges just outside the rectangle, so it
            // is shrunk by one to keep the border on the page.
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
};

namespace {

// Makes a flat button with a standard icon of the current style and appends it to the row, so the
// order of the calls is the order on the tool bar.
QToolButton* toolButton(QWidget* parent, QLayout* row, const char* name, const QString& hint,
                        QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setAutoRaise(true);
    row->addWidget(b);
    return b;
}

}  // namespace

TfmPreview::TfmPreview(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmPreview"));
    setWindowTitle(QStringLiteral("Просмотр и печать документа"));
    resize(927, 530);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(4, 2, 4, 2);
    btPrint = toolButton(this, tools, "btPrint", QStringLiteral("Печатать документ"), QStyle::SP_DialogSaveButton);
    btAllPage = toolButton(this, tools, "btAllPage", QStringLiteral("Масштаб: вся страница"),
                           QStyle::SP_TitleBarNormalButton);
    btAllWidth = toolButton(this, tools, "btAllWidth", QStringLiteral("Масштаб: ширина страницы"),
                            QStyle::SP_ToolBarHorizontalExtensionButton);
    btFit = toolButton(this, tools, "btFit", QStringLiteral("Масштаб: 100% размер страницы"),
                       QStyle::SP_FileDialogDetailedView);
    bt2Column = toolButton(this, tools, "bt2Column", QStringLiteral("Страницы в 2 колонки"),
                           QStyle::SP_FileDialogListView);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    for (const char* item : kPreviewZoomItems)
        ComboBox1->addItem(QString::fromLatin1(item));
    ComboBox1->setCurrentText(QStringLiteral("100"));
    tools->addWidget(ComboBox1);
    btDelete = toolButton(this, tools, "btDelete", QStringLiteral("Удалить текущую страницу"), QStyle::SP_TrashIcon);
    btFirst = toolButton(this, tools, "btFirst", QStringLiteral("Перейти к первой странице"),
                         QStyle::SP_MediaSkipBackward);
    btPrior = toolButton(this, tools, "btPrior", QStringLiteral("Перейти к предыдущей странице"),
                         QStyle::SP_MediaSeekBackward);
    numpag = new QLineEdit(this);
    numpag->setObjectName(QStringLiteral("numpag"));
    numpag->setFixedWidth(48);
    // Lets eventFilter see Enter in the page box before the line edit and the dialog do.
    numpag->installEventFilter(this);
    tools->addWidget(numpag);
    btNext = toolButton(this, tools, "btNext", QStringLiteral("Перейти к следующей странице"),
                        QStyle::SP_MediaSeekForward);
    btLast = toolButton(this, tools, "btLast", QStringLiteral("Перейти к последней странице"),
                        QStyle::SP_MediaSkipForward);
    tools->addStretch();
    btClose = toolButton(this, tools, "btClose", QStringLiteral("Закрыть окно"), QStyle::SP_DialogCloseButton);
    column->addLayout(tools);

    frxPreview1 = new QScrollArea(this);
    frxPreview1->setObjectName(QStringLiteral("frxPreview1"));
    frxPreview1->setToolTip(QStringLiteral("Ваш документ, готовый к печати"));
    frxPreview1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    frxPreview1->setBackgroundRole(QPalette::Dark);
    pages_ = new PreviewPages(frxPreview1);
    frxPreview1->setWidget(pages_);
    column->addWidget(frxPreview1, 1);

    status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("status"));
    status->setSizeGripEnabled(false);
    statusPage = new QLabel(status);
    statusPage->setObjectName(QStringLiteral("statusPage"));
    status->addWidget(statusPage, 1);
    column->addWidget(status);

    connect(btPrint, &QToolButton::clicked, this, &TfmPreview::btPrintClick);
    connect(btAllPage, &QToolButton::clicked, this, &TfmPreview::btAllPageClick);
    connect(btAllWidth, &QToolButton::clicked, this, &TfmPreview::btAllWidthClick);
    connect(btFit, &QToolButton::clicked, this, &TfmPreview::btFitClick);
    connect(bt2Column, &QToolButton::clicked, this, &TfmPreview::bt2ColumnClick);
    connect(btDelete, &QToolButton::clicked, this, &TfmPreview::btDeleteClick);
    connect(btFirst, &QToolButton::clicked, this, &TfmPreview::btFirstClick);
    connect(btPrior, &QToolButton::clicked, this, &TfmPreview::btPriorClick);
    connect(btNext, &QToolButton::clicked, this, &TfmPreview::btNextClick);
    connect(btLast, &QToolButton::clicked, this, &TfmPreview::btLastClick);
    connect(btClose, &QToolButton::clicked, this, &TfmPreview::btCloseClick);
    // textActivated reports the user's choice only, so the setCurrentText calls in the handlers do
    // not change the zoom mode.
    connect(ComboBox1, &QComboBox::textActivated, this, [this] { ComboBox1Change(); });

    // The titles and footers follow the language.
    Language::instance().addCaptionHook(Language::Captions::Reports, this, [this] {
        if (!hasReport_)
            return;
        // The translated text may take a different number of pages, so the page shown is kept
        // within the new count: page 7 becomes 5 if only five remain. created_ is reused so the
        // report keeps its original time.
        const int keep = current_;
        document_ = ReportDocument::prepare(report_, created_);
        pages_->document = &document_;
        current_ = document_.pageCount() > 0 ? std::clamp(keep, 1, document_.pageCount()) : 0;
        relayout();
        init();
    });
}

void TfmPreview::prepareReport(const TextReport& report, const QDateTime& created)
{
    // The report and its time are stored for the language hook, which has to repeat this
    // preparation later.
    report_ = report;
    created_ = created;
    hasReport_ = true;
    document_ = ReportDocument::prepare(report, created);
    pages_->document = &document_;
    current_ = document_.pageCount() > 0 ? 1 : 0;
    relayout();
}

void TfmPreview::showReport(const TextReport& report)
{
    prepareReport(report);
    // Changing a window flag hides a window that is already visible, so the flag is set before
    // exec, which then blocks until the dialog closes.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(true);
    exec();
}

void TfmPreview::prepareDocument(const ReportDocument& document)
{
    report_ = TextReport();
    // Makes the language hook skip this document: there is no report to prepare it from.
    hasReport_ = false;
    document_ = document;
    pages_->document = &document_;
    current_ = document_.pageCount() > 0 ? 1 : 0;
    relayout();
}

void TfmPreview::showDocument(const ReportDocument& document)
{
    prepareDocument(document);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(true);
    exec();
}

// Each show event goes through FormShow and so returns to page 1, including the one caused by
// show() after printing.
void TfmPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfmPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The fitting modes depend on the viewport, so their scale is worked out again for each new
    // size.
    relayout();
}

bool TfmPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == numpag && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            numpagKeyPress(key);
            // Enter is consumed here, so it goes no further to the line edit or the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmPreview::FormShow()
{
    ComboBox1->setCurrentText(QStringLiteral("100"));
    if (document_.pageCount() > 0)
        current_ = 1;
    relayout();
    init();
}

void TfmPreview::init()
{
    // Without pages there is no number to show, and the texts are left alone.
    if (document_.pageCount() < 1 || current_ < 1)
        return;
    numpag->setText(QString::number(current_));
    statusPage->setText(previewStatusText(current_, document_.pageCount()));
}

void TfmPreview::relayout()
{
    // A resize may ask for a layout before the constructor has made the pages widget.
    if (!pages_)
        return;
    pages_->first = std::max(current_ - 1, 0);
    pages_->shown = zoomMode_ == ZoomMode::ManyPages ? 2 : 1;
    const QSizeF pts = document_.pageLayout().fullRectPoints().size();
    const double w = pts.width() / 72 * 96;
    const double h = pts.height() / 72 * 96;
    const QSize view = frxPreview1->viewport()->size();
    // The gaps on both sides of a page plus one spare, 30 pixels. A 900 x 700 viewport and a page
    // of 793 x 1123 give min(870 / 793, 670 / 1123), about 0.6, in WholePage mode, so the whole
    // page fits without scrolling. ManyPages reserves twice the room and divides by two page
    // widths, about 0.53. The floor of 0.05 keeps the scale positive when the viewport is smaller
    // than the reserve.
    const double room = PreviewPages::kGap * 3;
    switch (zoomMode_) {
    case ZoomMode::Default: pages_->scale = zoom_; break;
    case ZoomMode::WholePage:
        pages_->scale = std::max(0.05, std::min((view.width() - room) / w, (view.height() - room) / h));
        break;
    case ZoomMode::PageWidth: pages_->scale = std::max(0.05, (view.width() - room) / w); break;
    case ZoomMode::ManyPages: pages_->scale = std::max(0.05, (view.width() - 2 * room) / (2 * w)); break;
    }
    pages_->relayout();
}

void TfmPreview::ComboBox1Change()
{
    bool valid = false;
    const int n = previewZoom(ComboBox1->currentText(), &valid);
    if (!valid)
        ComboBox1->setCurrentText(QStringLiteral("100"));
    // zoom_ counts only in Default mode, so choosing a percentage has to leave any fitting mode:
    // 75 gives 0.75. n is used for invalid text too, so previewZoom must return a usable
    // percentage in that case as well.
    zoomMode_ = ZoomMode::Default;
    zoom_ = n / 100.0;
    relayout();
    init();
}

void TfmPreview::numpagKeyPress(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        goToPage(typedPage(numpag->text(), current_, document_.pageCount()));
    // Puts the number of the page really shown back into the box, whatever was typed.
    init();
}

void TfmPreview::goToPage(int page)
{
    if (document_.pageCount() < 1)
        return;
    // The buttons rely on this clamp: going back from page 1 asks for 0 and stays on 1, and going
    // on from the last page stays there.
    current_ = std::clamp(page, 1, document_.pageCount());
    relayout();
    frxPreview1->verticalScrollBar()->setValue(0);
}

void TfmPreview::btAllPageClick()
{
    zoomMode_ = ZoomMode::WholePage;
    relayout();
    init();
}

void TfmPreview::btAllWidthClick()
{
    zoomMode_ = ZoomMode::PageWidth;
    relayout();
    init();
}

void TfmPreview::btFitClick()
{
    zoomMode_ = ZoomMode::Default;
    zoom_ = 1.0;
    relayout();
    init();
}

void TfmPreview::bt2ColumnClick()
{
    // The pair starts at current_, so the next button still moves by one page: 1 and 2 are
    // followed by 2 and 3.
    zoomMode_ = ZoomMode::ManyPages;
    relayout();
    init();
}

void TfmPreview::btDeleteClick()
{
    if (current_ >= 1) {
        document_.deletePage(current_ - 1);
        // Deleting page 2 of 5 keeps the number 2, now the former page 3; deleting page 5 of 5
        // moves to 4. Deleting the only page gives 0, the value for no pages.
        current_ = document_.pageCount() > 0 ? std::min(current_, document_.pageCount()) : 0;
        relayout();
    }
    init();
}

void TfmPreview::btFirstClick()
{
    goToPage(1);
    init();
}

void TfmPreview::btPriorClick()
{
    goToPage(current_ - 1);
    init();
}

void TfmPreview::btNextClick()
{
    goToPage(current_ + 1);
    init();
}

void TfmPreview::btLastClick()
{
    goToPage(document_.pageCount());
    init();
}

bool TfmPreview::printTo(QPrinter& printer) const
{
    // Puts the origin at the corner of the paper rather than of the printable area, in line with
    // the full page rectangle used on screen.
    printer.setFullPage(true);
    return document_.print(printer);
}

void TfmPreview::btPrintClick()
{
    // The window can be set to stay on top, so it is hidden while the print dialog is open; that
    // dialog takes the preview's parent, since the preview itself is not visible.
    hide();
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog is made, so the dialog starts from the document's own paper size and
    // orientation.
    printer.setPageLayout(document_.pageLayout());
    printer.setDocName(document_.title());
    QPrintDialog dialog(&printer, parentWidget());
    if (dialog.exec() == QDialog::Accepted)
        printTo(printer);
    show();
}

void TfmPreview::btCloseClick()
{
    close();
}

}  // namespace corvane
