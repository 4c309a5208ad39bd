// The description editor: tag wrapping, colour texts and the rendering.
#include "data/desc_markup.h"
#include "data/windows/tfmeddesc.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextFragment>
#include <QToolButton>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Tests the description editor at two levels: the plain functions that wrap text in tags, write
// and read colour texts and render stored tags, and then the TfmEdDesc dialog that puts them
// behind tool buttons. The functions take and return a TextSelection of text, start and length, so
// the result of one call can be passed straight into the next and the tags nest outwards. The
// dialog tests select text, click buttons by object name and read both the source and the rendered
// view. No event loop runs in between, so the dialog has to update both within the call.
TEST(DescMarkup, WrappingReplacesAndSelectsTheInsertedText)
{
    // Start 1 and length 3 pick "abc". The result keeps the start and counts the tags in: 3 + 3 +
    // 4 = 10.
    const TextSelection bold = tags_put({QStringLiteral("xabcy"), 1, 3}, QStringLiteral("<B>"), QStringLiteral("</B>"));
    EXPECT_EQ(bold, (TextSelection{QStringLiteral("x<B>abc</B>y"), 1, 10}));
    // Because the returned selection includes the tags, a second style lands outside the first: 3
    // + 10 + 4 = 17 characters from the same start.
    const TextSelection italic = tags_put(bold, QStringLiteral("<I>"), QStringLiteral("</I>"));
    EXPECT_EQ(italic, (TextSelection{QStringLiteral("x<I><B>abc</B></I>y"), 1, 17}));
    // No selection: the empty pair at the cursor, selected.
    EXPECT_EQ(tags_put({QStringLiteral("ab"), 1, 0}, QStringLiteral("<U>"), QStringLiteral("</U>")),
              (TextSelection{QStringLiteral("a<U></U>b"), 1, 7}));
    // A selection beyond the text is cut to it.
    EXPECT_EQ(tags_put({QStringLiteral("ab"), 1, 9}, QStringLiteral("["), QStringLiteral("]")),
              (TextSelection{QStringLiteral("a[b]"), 1, 3}));
}

TEST(DescMarkup, BreakReplacesTheSelectionWithoutSelecting)
{
    // The length comes back as 0 and the start moves behind the four characters of the tag: 1 + 4
    // = 5. At the end of the text it is 2 + 4 = 6.
    EXPECT_EQ(putBreak({QStringLiteral("xabcy"), 1, 3}), (TextSelection{QStringLiteral("x<BR>y"), 5, 0}));
    EXPECT_EQ(putBreak({QStringLiteral("ab"), 2, 0}), (TextSelection{QStringLiteral("ab<BR>"), 6, 0}));
}

TEST(DescMarkup, TagPairsOfTheToolBar)
{
    EXPECT_EQ(styleTags(DescStyle::Center).open, QStringLiteral("<P align=\"center\">"));
    EXPECT_EQ(styleTags(DescStyle::Right).close, QStringLiteral("</P>"));
    EXPECT_EQ(fontFaceTags(QStringLiteral("Arial")).open, QStringLiteral("<FONT face=\"Arial\">"));
    EXPECT_EQ(fontSizeTags(14).open, QStringLiteral("<FONT size=\"14\">"));
    EXPECT_EQ(textColorTags(Qt::red).open, QStringLiteral("<FONT color=\"clRed\">"));
    // The number form holds blue, green and red after a zero byte, so red 0x20, green 0x40 and
    // blue 0x80 are written as 00 80 40 20.
    EXPECT_EQ(backColorTags(QColor(0x20, 0x40, 0x80)).open, QStringLiteral("<FONT bgcolor=\"$00804020\">"));
    EXPECT_EQ(backColorTags(Qt::red).close, QStringLiteral("</FONT>"));
}

TEST(DescMarkup, ColourTextsUseTheStandardNames)
{
    const struct {
        QColor color;
        const char* text;
    } cases[] = {
        {QColor(255, 0, 0), "clRed"},        {QColor(0, 0, 128), "clNavy"},
        {QColor(0, 0, 0), "clBlack"},        {QColor(255, 255, 255), "clWhite"},
        {QColor(192, 192, 192), "clSilver"}, {QColor(166, 202, 240), "clSkyBlue"},
        {QColor(1, 2, 3), "$00030201"},      {QColor(0xAB, 0xCD, 0xEF), "$00EFCDAB"},
    };
    // Every row is checked in both directions, so a name has to lead back to the exact colour. A
    // colour without a name takes the number form: (1, 2, 3) becomes $00030201, with red in the
    // last byte.
    for (const auto& c : cases) {
        EXPECT_EQ(colorText(c.color), QLatin1String(c.text));
        EXPECT_EQ(colorFromText(QLatin1String(c.text)), c.color) << c.text;
    }
    // The # form is read with red first, the reverse of the $ form. An unknown name or digits that
    // are not hex give an invalid colour, not a default one.
    EXPECT_EQ(colorFromText(QStringLiteral("#102030")), QColor(0x10, 0x20, 0x30));
    EXPECT_FALSE(colorFromText(QStringLiteral("clNoSuch")).isValid());
    EXPECT_FALSE(colorFromText(QStringLiteral("$zz")).isValid());
}

TEST(DescMarkup, RichTextOfTheStoredTags)
{
    // Tag names are matched in either case and written in lower case, and the break becomes a
    // self-closed tag.
    EXPECT_EQ(toRichText(QStringLiteral("<B>a</B><i>b</I><U>c</U><BR>")),
              QStringLiteral("<b>a</b><i>b</i><u>c</u><br/>"));
    EXPECT_EQ(toRichText(QStringLiteral("<P align=\"CENTER\">x</P>")), QStringLiteral("<p align=\"center\">x</p>"));
    // The attributes of FONT turn into properties of one style, with the size number taken as
    // points.
    EXPECT_EQ(toRichText(QStringLiteral("<FONT color=\"clRed\" size=\"14\">x</FONT>")),
              QStringLiteral("<span style=\"color:#ff0000;font-size:14pt\">x</span>"));
    // $00804020 has red in its last byte, hence #204080. The face name goes in single quotes
    // because the style itself stands in double quotes.
    EXPECT_EQ(toRichText(QStringLiteral("<FONT bgcolor=\"$00804020\" face=\"Times New Roman\">x</FONT>")),
              QStringLiteral("<span style=\"background-color:#204080;font-family:'Times New Roman'\">x</span>"));
    // Text that only looks like a tag stays visible.
    EXPECT_EQ(toRichText(QStringLiteral("a < b > c")), QStringLiteral("a &lt; b &gt; c"));
    // The first "<" is followed by a digit and is escaped, yet the real tag right after it must
    // still be recognised.
    EXPECT_EQ(toRichText(QStringLiteral("1<2<B>3</B>")), QStringLiteral("1&lt;2<b>3</b>"));
    // A face cannot break out of its style.
    EXPECT_EQ(toRichText(QStringLiteral("<FONT face='x\";color:red'>")),
              QStringLiteral("<span style=\"font-family:'x&quot;color:red'\">"));
}

// The test framework builds a new fixture for each test, so neither text nor undo history passes
// from one dialog test to the next.
class EdDescTest : public ::testing::Test {
protected:
    // textCursor() returns a copy, so the changed cursor has to be set back. The anchor stays at
    // the start and the position ends up behind the last selected character.
    void select(int start, int length)
    {
        QTextCursor c = dialog.mmText()->textCursor();
        c.setPosition(start);
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        dialog.mmText()->setTextCursor(c);
    }
    QString selected() const { return dialog.mmText()->textCursor().selectedText(); }
    // The name must be the object name of an existing button, since findChild() gives null for an
    // unknown one.
    void click(const char* name) { dialog.findChild<QToolButton*>(QLatin1String(name))->click(); }

    TfmEdDesc dialog;
};

TEST_F(EdDescTest, ButtonsWrapTheSelectionAndTheViewFollows)
{
    dialog.mmText()->setPlainText(QStringLiteral("abc"));
    select(0, 3);
    click("btBold");
    EXPECT_EQ(dialog.mmText()->toPlainText(), QStringLiteral("<B>abc</B>"));
    EXPECT_EQ(selected(), QStringLiteral("<B>abc</B>"));
    // Nothing is selected anew here: italic works on the selection that bold left, tags included,
    // and so goes outside.
    click("btItalic");
    EXPECT_EQ(dialog.mmText()->toPlainText(), QStringLiteral("<I><B>abc</B></I>"));
    EXPECT_EQ(selected(), QStringLiteral("<I><B>abc</B></I>"));

    // The rendered view shows "abc" in bold italic.
    EXPECT_EQ(dialog.mmHtml()->toPlainText(), QStringLiteral("abc"));
    // Both tags cover the whole text, so the first fragment of the first block carries the
    // complete format.
    const QTextFragment f = dialog.mmHtml()->document()->firstBlock().begin().fragment();
    EXPECT_TRUE(f.charFormat().font().bold());
    EXPECT_TRUE(f.charFormat().font().italic());

    // A single undo takes back both italic tags, so a wrap has to enter the undo history as one
    // step.
    dialog.mmText()->undo();
    EXPECT_EQ(dialog.mmText()->toPlainText(), QStringLiteral("<B>abc</B>"));
}

TEST_F(EdDescTest, BreakColourAndSize)
{
    dialog.mmText()->setPlainText(QStringLiteral("xabcy"));
    select(1, 3);
    click("btBR");
    EXPECT_EQ(dialog.mmText()->toPlainText(), QStringLiteral("x<BR>y"));
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_EQ(dialog.mmText()->textCursor().position(), 5);

    // The picker replaces the colour dialog, and the title tells which button asked: navy for the
    // text colour, (1, 2, 3) for the background.
    dialog.setColorPicker([](const QColor&, const QString& title) {
        return title == QStringLiteral("Цвет текста") ? QColor(0, 0, 128) : QColor(1, 2, 3);
    });
    dialog.mmText()->setPlainText(QStringLiteral("t"));
    select(0, 1);
    click("btTextColor");
    EXPECT_EQ(dialog.mmText()->toPlainText(), QStringLiteral("<FONT color=\"clNavy\">t</FONT>"));
    // The selection left by the text colour includes its tags, so the background pair encloses
    // them.
    click("btBackColor");
    EXPECT_EQ(dialog.mmText()->toPlainText(),
              QStringLiteral("<FONT bgcolor=\"$00030201\"><FONT color=\"clNavy\">t</FONT></FONT>"));
    // An invalid colour means that nothing was chosen. A wrap made all the same would put a color
    // tag in front, and the text would no longer start with bgcolor.
    dialog.setColorPicker([](const QColor&, const QString&) { return QColor(); });  // cancelled
    click("btTextColor");
    EXPECT_TRUE(dialog.mmText()->toPlainText().startsWith(QStringLiteral("<FONT bgcolor")));

    dialog.mmText()->setPlainText(QStringLiteral("s"));
    select(0, 1);
    dialog.sizeChosen(18);
    EXPECT_EQ(dialog.mmText()->toPlainText(), QStringLiteral("<FONT size=\"18\">s</FONT>"));
    EXPECT_EQ(dialog.findChild<QToolButton*>(QStringLiteral("btBR"))->toolTip(), QStringLiteral("Перевод строки"));
}

}  // namespace
}  // namespace corvane::test
