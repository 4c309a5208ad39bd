#pragma once
// The object description: plain text with simple HTML tags (<B>, <I>, <U>,
// <P align=...>, <FONT face/size/color/bgcolor=...>, <BR>) as other
// workstations store and show it. The editor wraps the selected text in a
// tag pair; the view renders the text through toRichText, which turns the
// tags into the rich text that Qt widgets understand.
#include <QColor>
#include <QString>

namespace corvane {

// A text with its selection, as an edit control holds it.
struct TextSelection {
    QString text;
    int start = 0;   // selection start (the cursor when length is 0)
    int length = 0;
    bool operator==(const TextSelection&) const = default;
};

// tags_put: the selected text replaced by open + selected text + close,
// and the whole inserted text selected. With no selection the pair is
// inserted at the cursor and selected.
TextSelection tags_put(const TextSelection& s, const QString& open, const QString& close);

// The line-break button: the selection replaced by "<BR>", the cursor
// after it, nothing selected.
TextSelection putBreak(const TextSelection& s);

// The tag pairs of the tool bar.
enum class DescStyle { Bold, Italic, Underline, Left, Center, Right };
struct TagPair {
    QString open;
    QString close;
};
TagPair styleTags(DescStyle style);
TagPair fontFaceTags(const QString& face);
TagPair fontSizeTags(int points);
TagPair textColorTags(const QColor& color);
TagPair backColorTags(const QColor& color);

// The colour as the description stores it: its standard name ("clRed",
// "clNavy", ...) when it has one, else "$00" and its blue, green and red
// bytes in hexadecimal ("$00804020" for red 0x20, green 0x40, blue 0x80).
QString colorText(const QColor& color);
// The colour of such a text (also "#rrggbb"); invalid when it is none.
QColor colorFromText(const QString& text);

// The description as Qt rich text. Unknown tags pass through unchanged; a
// "<" that opens no tag is shown as such.
QString toRichText(const QString& description);

}  // namespace corvane
