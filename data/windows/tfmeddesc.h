#pragma once
// The description editor ("Описание объекта"): the source text `mmText`
// with simple HTML tags and its rendering `mmHtml` beside it, refreshed at
// every change. The tool bar wraps the selected text in a tag pair (bold,
// italic, underline, alignment, font, size, text and background colour)
// or puts a line break. The caller fills mmText, shows the dialog and
// takes the text back after OK.
#include "data/desc_markup.h"

#include <QColor>
#include <QDialog>

#include <functional>

class QComboBox;
class QFontComboBox;
class QPlainTextEdit;
class QTextBrowser;
class QToolButton;

namespace corvane {

class TfmEdDesc : public QDialog {
    Q_OBJECT
public:
    explicit TfmEdDesc(QWidget* parent = nullptr);

    QPlainTextEdit* mmText() const { return m_mmText; }
    QTextBrowser* mmHtml() const { return m_mmHtml; }

    // How a colour is chosen (a colour dialog by default); an invalid
    // colour means none was chosen.
    void setColorPicker(std::function<QColor(const QColor& current, const QString& title)> pick)
    {
        m_pickColor = std::move(pick);
    }

    // tags_put on the selection of mmText.
    void tags_put(const QString& open, const QString& close);
    void wrap(DescStyle style);
    void fontChosen(const QString& face);
    void sizeChosen(int points);
    void textColorChosen(const QColor& color);
    void backColorChosen(const QColor& color);
    // "BR": the selection replaced by <BR>.
    void btBRClick();

private:
    void mmTextChange();
    void apply(const TextSelection& before, const TextSelection& after);
    TextSelection selection() const;

    QPlainTextEdit* m_mmText;
    QTextBrowser* m_mmHtml;
    QFontComboBox* m_cbFont;
    QComboBox* m_cbSize;
    QColor m_textColor = Qt::black;
    QColor m_backColor = Qt::white;
    std::function<QColor(const QColor&, const QString&)> m_pickColor;
};

}  // namespace corvane
