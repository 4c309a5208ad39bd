/*
 * Lays a report out as a block of cells and writes that block as an .xlsx file. standardSheet()
 * and columnSheet() fill a SheetBlock with texts and, for a grid, borders; colours and number
 * formats can be set on it afterwards. writeXlsx() then walks the block row by row, lets
 * cellNumber() choose between number and text, and takes the cell's style from Formats. The
 * workbook is built in a temporary folder and its finished bytes are handed to
 * saveFileAtomically(). Positions count from 1 in the block and from 0 in libxlsxwriter, the shift
 * being made at the writing.
 */
#include "analysis/xlsx_export.h"

#include "analysis/csv_export.h"
#include "shell/numtext.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace corvane {

// Negative sizes become 0. cells_ is sized from the two members, not the parameters, so rows_ and
// columns_ must stay declared before it in the class.
SheetBlock::SheetBlock(int rows, int columns)
    : rows_(std::max(rows, 0)), columns_(std::max(columns, 0)), cells_(size_t(rows_) * size_t(columns_))
{
}

// Does no range check, so callers clip or test first. Cells lie row after row: with 3 columns, row
// 2 column 1 is index 1 * 3 + 0 = 3.
SheetCell& SheetBlock::at(int row, int column)
{
    return cells_[size_t(row - 1) * size_t(columns_) + size_t(column - 1)];
}

const SheetCell& SheetBlock::cell(int row, int column) const
{
    // A place outside the block reads as an empty cell. It is static because a reference to it is
    // returned.
    static const SheetCell none;
    if (row < 1 || row > rows_ || column < 1 || column > columns_)
        return none;
    return cells_[size_t(row - 1) * size_t(columns_) + size_t(column - 1)];
}

void SheetBlock::setText(int row, int column, const QString& text)
{
    if (row >= 1 && row <= rows_ && column >= 1 && column <= columns_)
        at(row, column).text = text;
}

// The range is clipped to the block first, and the outer edges then fall on the clipped range:
// rows 1 to 10 in a block of 4 rows get their bottom edge on row 4. A range that is empty after
// clipping changes nothing.
void SheetBlock::ExcelRangeBorders(int row1, int col1, int row2, int col2, quint8 outer, quint8 inner, bool left,
                                   bool right, bool insideVertical, bool top, bool bottom, bool insideHorizontal)
{
    row1 = std::max(row1, 1);
    col1 = std::max(col1, 1);
    row2 = std::min(row2, rows_);
    col2 = std::min(col2, columns_);
    if (row1 > row2 || col1 > col2)
        return;
    // In the order of Excel's border indices: left, top, bottom, right
    // edges, inside vertical, inside horizontal.
    for (int r = row1; r <= row2; ++r) {
        if (left)
            at(r, col1).left = outer;
    }
    for (int c = col1; c <= col2; ++c) {
        if (top)
            at(row1, c).top = outer;
        if (bottom)
            at(row2, c).bottom = outer;
    }
    for (int r = row1; r <= row2; ++r) {
        if (right)
            at(r, col2).right = outer;
    }
    // An inside line is stored on both cells that share it, so either cell's format draws it. The
    // loop stops before col2, which leaves the outer right edge alone and gives a one-column range
    // no inside line.
    if (insideVertical)
        for (int r = row1; r <= row2; ++r)
            for (int c = col1; c < col2; ++c) {
                at(r, c).right = inner;
                at(r, c + 1).left = inner;
            }
    if (insideHorizontal)
        for (int r = row1; r < row2; ++r)
            for (int c = col1; c <= col2; ++c) {
                at(r, c).bottom = inner;
                at(r + 1, c).top = inner;
            }
}

// Both colours are replaced together; passing an invalid QColor for one of them removes it from
// the range.
void SheetBlock::setColours(int row1, int col1, int row2, int col2, const QColor& fill, const QColor& font)
{
    for (int r = std::max(row1, 1); r <= std::min(row2, rows_); ++r)
        for (int c = std::max(col1, 1); c <= std::min(col2, columns_); ++c) {
            at(r, c).fill = fill;
            at(r, c).font = font;
        }
}

// The format affects typing as well as display: with one set, cellNumber() also accepts a leading
// plus.
void SheetBlock::setNumberFormat(int row1, int col1, int row2, int col2, const QString& format)
{
    for (int r = std::max(row1, 1); r <= std::min(row2, rows_); ++r)
        for (int c = std::max(col1, 1); c <= std::min(col2, columns_); ++c)
            at(r, c).numberFormat = format;
}

SheetBlock standardSheet(const QStringList& headerLines, const ReportGrid& grid)
{
    const int h = int(headerLines.size());
    const int r = grid.rowCount();
    // At least one column is kept, so the header lines have a place even when the grid has no
    // columns. With 2 header lines and a grid of 3 rows by 4 columns the block is 5 by 4, and the
    // grid and its borders take rows 3 to 5.
    const int c = std::max(grid.columns, 1);
    SheetBlock block(h + r, c);
    for (int k = 0; k < h; ++k)
        block.setText(k + 1, 1, headerLines[k]);
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < grid.columns; ++j)
            block.setText(h + 1 + i, j + 1, grid.cell(i, j));
    if (r > 0 && grid.columns > 0)
        block.ExcelRangeBorders(h + 1, 1, h + r, grid.columns, kBorderMedium, kBorderThin, true, true, true, true,
                                true, true);
    return block;
}

SheetBlock columnSheet(const QStringList& lines)
{
    SheetBlock block(int(lines.size()), 1);
    for (int k = 0; k < lines.size(); ++k)
        block.setText(k + 1, 1, lines[k]);
    return block;
}

bool isNumberText(const QString& text)
{
    // The shape first: -?(0|[1-9][0-9]*)(\.[0-9]*[1-9])?
    const qsizetype n = text.size();
    if (n == 0 || n > 24)
        return false;
    qsizetype i = text[0] == QLatin1Char('-') ? 1 : 0;
    // Tests the bound before reading the character, so a lone "-" is refused here instead of being
    // read past its end.
    const auto digit = [&](qsizetype k) { return k < n && text[k] >= QLatin1Char('0') && text[k] <= QLatin1Char('9'); };
    if (!digit(i))
        return false;
    // A leading zero must stand alone before the point: in "007" the second character is neither
    // the end nor a point, and the text is refused below.
    if (text[i] == QLatin1Char('0')) {
        ++i;
    } else {
        while (digit(i))
            ++i;
    }
    if (i < n) {
        // The point needs a digit after it and the last digit may not be 0, so "5." and "12.50"
        // stay text. The loop then refuses anything else among the decimals, such as the second
        // point of "1.2.3".
        if (text[i] != QLatin1Char('.') || !digit(i + 1) || text[n - 1] == QLatin1Char('0'))
            return false;
        for (++i; i < n; ++i)
            if (!digit(i))
                return false;
    }
    // The shortest text of its number: no more digits than the number holds.
    bool ok = false;
    // Guards long digit strings: "12345678901234567890" has the right shape, but a double cannot
    // hold all its digits, so the text made from it differs and the cell stays text with every
    // digit kept.
    const double x = parseDouble(text, &ok);
    return ok && NumText(x) == text;
}

bool cellNumber(const QString& text, const QString& numberFormat, double* value)
{
    // The plus is cut off only when the cell has a format: "+30" then gives 30, and stays text
    // without one.
    const QString number = !numberFormat.isEmpty() && text.startsWith(QLatin1Char('+')) ? text.mid(1) : text;
    // The second test refuses a text with both signs: "+-3" would otherwise pass as "-3" once its
    // plus was cut. On false *value is left untouched.
    if (!isNumberText(number) || (number != text && number.startsWith(QLatin1Char('-'))))
        return false;
    *value = parseDouble(number);
    return true;
}

// Ten characters give 10 * 1.1 + 2 = 13, and from 230 characters on the width stays at the cap of
// 255. A column without text gives 0, which writeXlsx() takes as leave the default width. Header
// lines count too, so a long one widens column 1.
std::vector<double> sheetColumnWidths(const SheetBlock& block)
{
    std::vector<double> widths(size_t(block.columns()), 0.0);
    for (int c = 1; c <= block.columns(); ++c) {
        qsizetype longest = 0;
        for (int r = 1; r <= block.rows(); ++r)
            longest = std::max(longest, block.cell(r, c).text.size());
        widths[size_t(c - 1)] = longest == 0 ? 0.0 : std::min(255.0, double(longest) * 1.1 + 2.0);
    }
    return widths;
}

QString reportSheetName()
{
    return QStringLiteral("Отчёт");
}

namespace {

// The weights are this program's own scale, so they are translated one by one and not cast. A
// weight above 4 is drawn thick as well.
uint8_t borderStyle(quint8 weight)
{
    switch (weight) {
    case 0: return LXW_BORDER_NONE;
    case 1: return LXW_BORDER_HAIR;
    case 2: return LXW_BORDER_THIN;
    case 3: return LXW_BORDER_MEDIUM;
    default: return LXW_BORDER_THICK;
    }
}

// Excel's limit on the characters of one cell.
constexpr qsizetype kMaxCellText = 32767;

lxw_color_t rgb(const QColor& c)
{
    return lxw_color_t((c.red() << 16) | (c.green() << 8) | c.blue());
}

using FormatKey = std::tuple<quint8, quint8, quint8, quint8, qint64, qint64, QString>;

// Creates one workbook format for each distinct style and hands it out again for equal cells, so a
// large bordered grid adds just a few. The formats belong to the workbook and are freed by
// workbook_close(), after which the cached pointers may not be used.
class Formats {
public:
    explicit Formats(lxw_workbook* wb) : wb_(wb) {}

    // None for a cell without border and colours.
    lxw_format* of(const SheetCell& c)
    {
        // -1 stands for no colour, because 0 is a real one, black. The mask drops the alpha byte,
        // so colours that differ in opacity alone share a format.
        const qint64 fill = c.fill.isValid() ? qint64(c.fill.rgb() & 0xFFFFFF) : -1;
        const qint64 font = c.font.isValid() ? qint64(c.font.rgb() & 0xFFFFFF) : -1;
        if (!c.left && !c.top && !c.bottom && !c.right && fill < 0 && font < 0 && c.numberFormat.isEmpty())
            return nullptr;
        const FormatKey key{c.left, c.top, c.bottom, c.right, fill, font, c.numberFormat};
        auto it = cache_.find(key);
        if (it != cache_.end())
            return it->second;
        lxw_format* f = workbook_add_format(wb_);
        format_set_left(f, borderStyle(c.left));
        format_set_top(f, borderStyle(c.top));
        format_set_bottom(f, borderStyle(c.bottom));
        format_set_right(f, borderStyle(c.right));
        if (fill >= 0) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, rgb(c.fill));
        }
        if (font >= 0)
            format_set_font_color(f, rgb(c.font));
        if (!c.numberFormat.isEmpty()) {
            const QByteArray code = c.numberFormat.toUtf8();
            format_set_num_format(f, code.constData());
        }
        cache_.emplace(key, f);
        return f;
    }

private:
    lxw_workbook* wb_;
    std::map<FormatKey, lxw_format*> cache_;
};

QString lxwText(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

}  // namespace

bool writeXlsx(const QString& path, const SheetBlock& block, QString* error)
{
    const auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл %1: %2").arg(path, why);
        return false;
    };
    // Removed with all its files when the function returns, on the failing paths too.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return fail(scratch.errorString());
    const QByteArray file = QFile::encodeName(scratch.filePath(QStringLiteral("sheet.xlsx")));
    const QByteArray tmpdir = QFile::encodeName(scratch.path());
    lxw_workbook_options options{};
    // In this mode the library writes each row out when the next one begins, so cells must be
    // given in row order; turning the two loops below inside out would lose cells.
    options.constant_memory = LXW_TRUE;
    // Puts the library's own temporary files into the scratch folder as well. The option holds a
    // bare pointer, so tmpdir has to outlive the workbook.
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    lxw_workbook* wb = workbook_new_opt(file.constData(), &options);
    if (!wb)
        return fail(QStringLiteral("libxlsxwriter"));
    const QByteArray sheetName = reportSheetName().toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheetName.constData());
    Formats formats(wb);
    const std::vector<double> widths = sheetColumnWidths(block);
    for (size_t c = 0; c < widths.size(); ++c)
        if (widths[c] > 0)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    lxw_error failed = LXW_NO_ERROR;
    for (int r = 1; r <= block.rows() && failed == LXW_NO_ERROR; ++r) {
        for (int c = 1; c <= block.columns(); ++c) {
            const SheetCell& cell = block.cell(r, c);
            lxw_format* f = formats.of(cell);
            const auto row = lxw_row_t(r - 1);
            const auto col = lxw_col_t(c - 1);
            lxw_error e = LXW_NO_ERROR;
            double number = 0;
            if (cell.text.isEmpty()) {
                if (f)
                    e = worksheet_write_blank(ws, row, col, f);
            } else if (cellNumber(cell.text, cell.numberFormat, &number)) {
                e = worksheet_write_number(ws, row, col, number, f);
            } else {
                // Excel's limit on one cell's text.
                const QByteArray utf8 = cell.text.left(kMaxCellText).toUtf8();
                e = worksheet_write_string(ws, row, col, utf8.constData(), f);
            }
            // The break leaves the inner loop and the outer condition sees failed, so the first
            // error ends the writing and is the one reported.
            if (e != LXW_NO_ERROR) {
                failed = e;
                break;
            }
        }
    }
    // Closed even after a failed write, since this call also frees the workbook. It writes the
    // file too, so its own result has to be checked before the file is read.
    const lxw_error closed = workbook_close(wb);
    if (failed != LXW_NO_ERROR)
        return fail(lxwText(failed));
    if (closed != LXW_NO_ERROR)
        return fail(lxwText(closed));
    // Nothing has been written to path up to here, so a failure above leaves a file already there
    // as it was.
    QFile written(QFile::decodeName(file));
    if (!written.open(QIODevice::ReadOnly))
        return fail(written.errorString());
    return saveFileAtomically(path, written.readAll(), error);
}

QString newReportXlsxPath(const QString& folder)
{
    // The time is written with hyphens because a Windows file name cannot contain a colon. Exports
    // within one second share this stem, and the loop below then tries " (2)" first.
    const QString stem = folder + QStringLiteral("Отчёт ")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    QString path = stem + QStringLiteral(".xlsx");
    for (int n = 2; QFile::exists(path); ++n)
        path = stem + QStringLiteral(" (%1).xlsx").arg(n);
    return path;
}

}  // namespace corvane
