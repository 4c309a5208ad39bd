#pragma once
// The printed waybill: a two-page form (A4 landscape, 10 mm margins) drawn
// from a layout description, one memo per line:
//
//   name; page; left top width height; font; alignment; text
//
// - name: the memo's name, looked up with letter case ignored ("memo9");
//   "-" for a fixed text nobody fills;
// - page: 1 (the front) or 2 (the back);
// - the rectangle in millimetres from the top-left corner inside the
//   margins, "." decimals;
// - font: a whole size in points (1 to 72), then "b" for bold and/or "i"
//   for italic ("8", "12b");
// - alignment: letters, each at most once: l, c or r (across), t, m or b
//   (down; middle when none), f (a frame round the memo), u (a line under
//   it), w (wrap at words); "-" for left and middle;
// - text: the rest of the line, ";" included; "\n" starts a new line
//   inside the memo, "\\" is a backslash.
// Empty lines and lines starting with "#" are skipped.
//
// The layout ships as a resource and is copied into the data root on first
// use ("travel_form.txt", UTF-8), where the user may edit it; the program
// draws from that copy. A copy that does not parse is reported with its
// line and the shipped layout is used instead.
#include "analysis/text_report.h"
#include "analysis/waybill.h"

#include <QHash>
#include <QRectF>
#include <QString>
#include <QVector>

#include <optional>

namespace corvane {

struct FormMemo {
    QString name;   // empty for "-"
    int page = 1;   // 1 or 2
    QRectF rectMm;  // inside the margins
    int fontSize = 8;
    bool bold = false;
    bool italic = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool frame = false;
    bool underline = false;
    bool wrap = false;
    QString text;
};

class WaybillForm : public PagePainter {
public:
    static constexpr int kPages = 2;
    static constexpr double kMarginMm = 10;
    // Trip rows of the back page and the numbers of their memos.
    static constexpr int kTripRows = 26;
    static int tripNumberMemo(int row) { return 10 * row + 104; }
    static int tripPlacesMemo(int row) { return 10 * row + 105; }
    static int tripKmMemo(int row) { return 10 * row + 112; }

    struct ParseError {
        int line = 0;  // 1-based
        QString reason;
    };

    // The layout of `text`; nullopt with the first bad line in `error`.
    static std::optional<WaybillForm> parse(const QString& text, ParseError* error = nullptr);
    // The shipped layout (the resource).
    static QByteArray shippedText();
    static WaybillForm shipped();

    const QVector<FormMemo>& memos() const { return memos_; }
    // The memo named `name` (letter case ignored), nullptr when missing.
    const FormMemo* memo(const QString& name) const;
    // Sets a memo's text; false when the form has no such memo.
    bool setText(const QString& name, const QString& text);
    bool setFontSize(const QString& name, int size);

    // PagePainter
    QPageLayout pageLayout() const override;
    int pageCount() const override { return kPages; }
    void paintPage(QPainter& painter, int index) const override;

private:
    FormMemo* find(const QString& name);

    QVector<FormMemo> memos_;
    QHash<QString, int> byName_;  // lower-case name -> first memo of that name
};

// The layout the print draws from: the copy at `path`, made from the
// shipped layout when missing. `problem` is the message when the copy could
// not be made or read or does not parse; the shipped layout is used then.
struct LoadedWaybillForm {
    WaybillForm form;
    QString problem;
};
LoadedWaybillForm loadWaybillForm(const QString& path);
// Makes the copy when missing; false (with the reason) when it cannot.
bool ensureWaybillFormCopy(const QString& path, QString* error = nullptr);

// What the print puts into the form: the page-1 edits by memo name, the
// trips of the list and the font size of their places.
struct WaybillSheet {
    QVector<QPair<QString, QString>> fields;  // memo name, text
    std::vector<WaybillTrip> trips;
    int tripFontSize = 10;
};
// Fills the named memos (a memo missing from the form is skipped), empties
// the three memos of every trip row and writes the first 26 trips.
void fillWaybillForm(WaybillForm& form, const WaybillSheet& sheet);

// The filled form as a document for the preview.
ReportDocument waybillDocument(const WaybillForm& form);

}  // namespace corvane
