/*
 * Edits a description as marked-up source on the left with a rendered preview on the right. The
 * toolbar handlers share one path: selection() takes a snapshot of the text and the selected span,
 * a helper function returns the changed snapshot, and apply() puts the difference into the editor.
 * Changes to the source, typed or made by the toolbar, arrive at mmTextChange(), which renders the
 * preview anew, so the handlers never touch the preview themselves.
 */
#include "data/windows/tfmeddesc.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

}  // namespace

TfmEdDesc::TfmEdDesc(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmEdDesc"));
    setWindowTitle(QStringLiteral("Описание объекта"));

    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    const struct {
        const char* name;
        const char* text;
        const char* hint;
        DescStyle style;
    } styles[] = {
        {"btBold", "B", "Утолщенный", DescStyle::Bold},
        {"btItalic", "I", "Курсив", DescStyle::Italic},
        {"btUnderline", "U", "Подчеркнутый", DescStyle::Underline},
        {"btLeft", "≡←", "По левому краю", DescStyle::Left},
        {"btCenter", "≡", "По центру", DescStyle::Center},
        {"btRight", "→≡", "По правому краю", DescStyle::Right},
    };
    for (const auto& s : styles) {
        QToolButton* b = toolButton(this, s.name, QString::fromUtf8(s.text), QString::fromUtf8(s.hint));
        // Copied so that the lambda holds its own value; s is gone when the loop ends, long before
        // a click.
        const DescStyle style = s.style;
        connect(b, &QToolButton::clicked, this, [this, style] { wrap(style); });
        bar->addWidget(b);
    }

    m_cbFont = new QFontComboBox(this);
    m_cbFont->setObjectName(QStringLiteral("cbFont"));
    // textActivated comes only from the user's choice and also when the same face is picked again,
    // so one face can be applied to several selections in turn.
    connect(m_cbFont, &QFontComboBox::textActivated, this, [this](const QString& face) { fontChosen(face); });
    bar->addWidget(m_cbFont);
    m_cbSize = new QComboBox(this);
    m_cbSize->setObjectName(QStringLiteral("cbSize"));
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        m_cbSize->addItem(QString::number(size), size);
    connect(m_cbSize, &QComboBox::activated, this,
            [this](int index) { sizeChosen(m_cbSize->itemData(index).toInt()); });
    bar->addWidget(m_cbSize);

    QToolButton* btTextColor = toolButton(this, "btTextColor", QStringLiteral("A"), QStringLiteral("Цвет текста"));
    connect(btTextColor, &QToolButton::clicked, this, [this] {
        // A picker set in m_pickColor takes the place of the standard colour dialog; either one
        // starts from the colour chosen last.
        const QColor c = m_pickColor ? m_pickColor(m_textColor, QStringLiteral("Цвет текста"))
                                     : QColorDialog::getColor(m_textColor, this, QStringLiteral("Цвет текста"));
        // A cancelled colour dialog returns an invalid colour; the text and the remembered colour
        // then stay as they were.
        if (c.isValid())
            textColorChosen(c);
    });
    bar->addWidget(btTextColor);
    QToolButton* btBackColor = toolButton(this, "btBackColor", QStringLiteral("▇"), QStringLiteral("Цвет заливки"));
    connect(btBackColor, &QToolButton::clicked, this, [this] {
        const QColor c = m_pickColor ? m_pickColor(m_backColor, QStringLiteral("Цвет заливки"))
                                     : QColorDialog::getColor(m_backColor, this, QStringLiteral("Цвет заливки"));
        if (c.isValid())
            backColorChosen(c);
    });
    bar->addWidget(btBackColor);
    QToolButton* btBR = toolButton(this, "btBR", QStringLiteral("BR"), QStringLiteral("Перевод строки"));
    connect(btBR, &QToolButton::clicked, this, [this] { btBRClick(); });
    bar->addWidget(btBR);
    bar->addStretch();

    m_mmText = new QPlainTextEdit(this);
    m_mmText->setObjectName(QStringLiteral("mmText"));
    m_mmHtml = new QTextBrowser(this);
    m_mmHtml->setObjectName(QStringLiteral("mmHtml"));
    // Otherwise a click on a link would make the browser load its target in place of the preview.
    m_mmHtml->setOpenLinks(false);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(m_mmText);
    split->addWidget(m_mmHtml);
    connect(m_mmText, &QPlainTextEdit::textChanged, this, [this] { mmTextChange(); });

    auto* btOk = new QPushButton(QStringLiteral("ОК"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    // Push buttons in a dialog are auto-default, so without this Enter pressed in the font or size
    // box could close the dialog.
    btOk->setAutoDefault(false);
    auto* btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btCancel->setAutoDefault(false);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);
    resize(720, 420);
}

void TfmEdDesc::mmTextChange()
{
    // The whole preview is rebuilt from the source on each change; nothing is read back from it.
    m_mmHtml->setHtml(toRichText(m_mmText->toPlainText()));
}

TextSelection TfmEdDesc::selection() const
{
    const QTextCursor c = m_mmText->textCursor();
    TextSelection s;
    s.text = m_mmText->toPlainText();
    // The start is the lower end whichever way the selection was drawn, so the length is never
    // negative; it is 0 for a bare cursor.
    s.start = c.selectionStart();
    s.length = c.selectionEnd() - c.selectionStart();
    return s;
}

void TfmEdDesc::apply(const TextSelection& before, const TextSelection& after)
{
    // Replace only the changed span, so the edit keeps its undo history.
    const int removed = before.length;
    // The growth of the text plus the span removed gives the length to insert. When "abc" with "b"
    // selected becomes "a[b]c", that is 5 - 3 + 1 = 3, and the text from position 1 is "[b]". This
    // holds only if `after` differs from `before` inside the selected span alone.
    const int inserted = int(after.text.size() - before.text.size()) + removed;
    QTextCursor c = m_mmText->textCursor();
    // The block joins removal and insertion into one undo step.
    c.beginEditBlock();
    c.setPosition(before.start);
    c.setPosition(before.start + removed, QTextCursor::KeepAnchor);
    c.insertText(after.text.mid(before.start, inserted));
    c.endEditBlock();
    // These positions refer to the new text, so they can be set only after the insertion.
    c.setPosition(after.start);
    c.setPosition(after.start + after.length, QTextCursor::KeepAnchor);
    // textCursor() gave a copy; the visible selection moves only when it is set back.
    m_mmText->setTextCursor(c);
    // A click on the toolbar may have taken the focus; returning it lets typing go on.
    m_mmText->setFocus();
}

void TfmEdDesc::tags_put(const QString& open, const QString& close)
{
    const TextSelection before = selection();
    // The qualified name picks the free function; unqualified, the name would find this method,
    // which hides it.
    apply(before, corvane::tags_put(before, open, close));
}

void TfmEdDesc::wrap(DescStyle style)
{
    const TagPair t = styleTags(style);
    tags_put(t.open, t.close);
}

void TfmEdDesc::fontChosen(const QString& face)
{
    const TagPair t = fontFaceTags(face);
    tags_put(t.open, t.close);
}

void TfmEdDesc::sizeChosen(int points)
{
    const TagPair t = fontSizeTags(points);
    tags_put(t.open, t.close);
}

void TfmEdDesc::textColorChosen(const QColor& color)
{
    // Remembered so that the next picker opens on this colour; the fill colour is kept separately.
    m_textColor = color;
    const TagPair t = textColorTags(color);
    tags_put(t.open, t.close);
}

void TfmEdDesc::backColorChosen(const QColor& color)
{
    m_backColor = color;
    const TagPair t = backColorTags(color);
    tags_put(t.open, t.close);
}

void TfmEdDesc::btBRClick()
{
    const TextSelection before = selection();
    // A break has no closing part, so it skips the tag pair and goes straight through apply().
    apply(before, putBreak(before));
}

}  // namespace corvane
