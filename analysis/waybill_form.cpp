/*
 * Parses a text description of a paged form into positioned memos, fills them by name and paints
 * them. loadWaybillForm() starts from the form built into the program and replaces it only when
 * the file was read, decoded and parsed completely; otherwise the built-in one stays and a message
 * tells why. fillWaybillForm() then sets the texts, and waybillDocument() copies the filled form
 * into a document that calls paintPage() for its pages.
 */
#include "analysis/waybill_form.h"

#include "analysis/page_units.h"
#include "shell/numtext.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

// Q_INIT_RESOURCE does not work inside a namespace, so this function stands outside corvane. The
// call registers the embedded file even when the linker would otherwise drop it from a static
// library.
static void initWaybillFormResource()
{
    Q_INIT_RESOURCE(waybill_form);
}

namespace corvane {

namespace {

// The room inside the margins of an A4 landscape page.
constexpr double kAreaWidthMm = 297 - 2 * WaybillForm::kMarginMm;
// Rectangles in the description are measured from the margin corner, so parseLine() checks them
// against this room and paintPage() adds the margin back.
constexpr double kAreaHeightMm = 210 - 2 * WaybillForm::kMarginMm;

QString unescape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            if (text[i + 1] == u'n') {
                out += u'\n';
                ++i;
                continue;
            }
            if (text[i + 1] == u'\\') {
                out += u'\\';
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// One layout line into `memo`; the reason when it does not parse.
QString parseLine(const QString& line, FormMemo& memo)
{
    QStringList fields;
    qsizetype from = 0;
    // Only the first five semicolons separate fields; the text after them may contain more.
    for (int k = 0; k < 5; ++k) {
        const qsizetype at = line.indexOf(u';', from);
        if (at < 0)
            return QStringLiteral("ожидается шесть полей через «;»: имя; страница; прямоугольник; шрифт; "
                                  "выравнивание; текст");
        fields << line.mid(from, at - from).trimmed();
        from = at + 1;
    }
    fields << line.mid(from).trimmed();

    if (fields[0].isEmpty())
        return QStringLiteral("нет имени поля (у постоянного текста пишется «-»)");
    // A memo without a name is constant text: parse() does not index it, so setText() cannot reach
    // it.
    memo.name = fields[0] == QLatin1String("-") ? QString() : fields[0];

    bool ok = false;
    memo.page = fields[1].toInt(&ok);
    if (!ok || memo.page < 1 || memo.page > WaybillForm::kPages)
        return QStringLiteral("страница должна быть 1 или 2, а не «%1»").arg(fields[1]);

    const QStringList numbers = fields[2].simplified().split(u' ', Qt::SkipEmptyParts);
    double v[4] = {};
    bool numeric = numbers.size() == 4;
    for (int k = 0; numeric && k < 4; ++k) {
        v[k] = numbers[k].toDouble(&ok);
        numeric = ok && std::isfinite(v[k]) && v[k] >= 0;
    }
    if (!numeric || v[2] <= 0 || v[3] <= 0)
        return QStringLiteral("прямоугольник — четыре числа в миллиметрах (слева, сверху, ширина, высота), "
                              "а не «%1»")
            .arg(fields[2]);
    // The slack of 0.01 mm lets a rectangle that ends exactly at the margin pass despite rounding
    // in the sum.
    if (v[0] + v[2] > kAreaWidthMm + 0.01 || v[1] + v[3] > kAreaHeightMm + 0.01)
        return QStringLiteral("прямоугольник «%1» выходит за поля страницы (%2 × %3 мм)")
            .arg(fields[2], NumText(kAreaWidthMm), NumText(kAreaHeightMm));
    memo.rectMm = QRectF(v[0], v[1], v[2], v[3]);

    // The pattern alone would admit 0, 99 or 12bb, so the size and repeated letters are checked
    // after the match. 12bi gives size 12, bold and italic.
    static const QRegularExpression fontText(QStringLiteral("^(\\d{1,2})([bi]*)$"));
    const QRegularExpressionMatch font = fontText.match(fields[3]);
    const QString style = font.hasMatch() ? font.captured(2) : QString();
    memo.fontSize = font.hasMatch() ? font.captured(1).toInt() : 0;
    if (!font.hasMatch() || memo.fontSize < 1 || memo.fontSize > 72 || style.count(u'b') > 1
        || style.count(u'i') > 1)
        return QStringLiteral("шрифт — размер от 1 до 72 и буквы b, i, а не «%1»").arg(fields[3]);
    memo.bold = style.contains(u'b');
    memo.italic = style.contains(u'i');

    const QString align = fields[4] == QLatin1String("-") ? QString() : fields[4];
    const auto countOf = [&align](const char* letters) {
        int n = 0;
        for (const char* c = letters; *c; ++c)
            n += int(align.count(QLatin1Char(*c)));
        return n;
    };
    // One letter at most for each direction: rt passes, lr has two of l, c, r and fails. An empty
    // field fails too, while a dash stands for no letters and passes.
    bool alignOk = !fields[4].isEmpty() && countOf("lcr") <= 1 && countOf("tmb") <= 1;
    for (const QChar c : align)
        alignOk = alignOk && QStringLiteral("lcrtmbfuw").contains(c) && align.count(c) == 1;
    if (!alignOk)
        return QStringLiteral("выравнивание — буквы l, c, r, t, m, b, f, u, w (каждая не больше раза) или «-», "
                              "а не «%1»")
            .arg(fields[4]);
    // Left and vertically centred are the defaults, so l and m need no branch of their own.
    Qt::Alignment across = Qt::AlignLeft;
    if (align.contains(u'c'))
        across = Qt::AlignHCenter;
    else if (align.contains(u'r'))
        across = Qt::AlignRight;
    Qt::Alignment down = Qt::AlignVCenter;
    if (align.contains(u't'))
        down = Qt::AlignTop;
    else if (align.contains(u'b'))
        down = Qt::AlignBottom;
    memo.align = across | down;
    memo.frame = align.contains(u'f');
    memo.underline = align.contains(u'u');
    memo.wrap = align.contains(u'w');

    memo.text = unescape(fields[5]);
    return QString();
}

QString shippedUse()
{
    return QStringLiteral("Печатается стандартный бланк.");
}

}  // namespace

std::optional<WaybillForm> WaybillForm::parse(const QString& text, ParseError* error)
{
    WaybillForm form;
    const QStringList lines = text.split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        // Splitting at the line feed leaves the carriage return of a CRLF file on the line.
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        FormMemo memo;
        const QString reason = parseLine(line, memo);
        if (!reason.isEmpty()) {
            if (error)
                *error = {int(n + 1), reason};
            return std::nullopt;
        }
        // The first memo of a name wins; a later one with the same name is still painted but
        // cannot be found. An index is stored, not a pointer, because appending can move the memos
        // and a copied form has its own list.
        if (!memo.name.isEmpty() && !form.byName_.contains(memo.name.toLower()))
            form.byName_.insert(memo.name.toLower(), int(form.memos_.size()));
        form.memos_.append(memo);
    }
    if (form.memos_.isEmpty()) {
        if (error)
            *error = {1, QStringLiteral("в описании нет ни одного поля")};
        return std::nullopt;
    }
    return form;
}

QByteArray WaybillForm::shippedText()
{
    initWaybillFormResource();
    QFile f(QStringLiteral(":/analysis/forms/travel_form.txt"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

WaybillForm WaybillForm::shipped()
{
    // Parsed once, on the first call; callers get copies, so filling one does not change this
    // form. If the embedded text did not parse, a debug build would stop here and a release build
    // would go on with an empty form.
    static const WaybillForm form = [] {
        std::optional<WaybillForm> parsed = parse(QString::fromUtf8(shippedText()));
        Q_ASSERT(parsed);
        return parsed ? *parsed : WaybillForm();
    }();
    return form;
}

// The pointer leads into memos_ and holds only until that list changes; null when no memo has the
// name in any letter case.
FormMemo* WaybillForm::find(const QString& name)
{
    const auto it = byName_.constFind(name.toLower());
    return it == byName_.constEnd() ? nullptr : &memos_[*it];
}

const FormMemo* WaybillForm::memo(const QString& name) const
{
    const auto it = byName_.constFind(name.toLower());
    return it == byName_.constEnd() ? nullptr : &memos_[*it];
}

// False means that the form has no such memo. fillWaybillForm() ignores this, so a form may leave
// fields out.
bool WaybillForm::setText(const QString& name, const QString& text)
{
    FormMemo* m = find(name);
    if (m)
        m->text = text;
    return m != nullptr;
}

bool WaybillForm::setFontSize(const QString& name, int size)
{
    FormMemo* m = find(name);
    // The same range as parseLine() accepts, so a size set from outside cannot reach the font as 0
    // or less.
    if (m)
        m->fontSize = std::clamp(size, 1, 72);
    return m != nullptr;
}

QPageLayout WaybillForm::pageLayout() const
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                       QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
}

void WaybillForm::paintPage(QPainter& painter, int index) const
{
    // Descriptions count pages from 1, the painter interface from 0.
    const int page = index + 1;
    for (const FormMemo& m : memos_) {
        if (m.page != page)
            continue;
        const QRectF r((kMarginMm + m.rectMm.left()) * kPointsPerMm, (kMarginMm + m.rectMm.top()) * kPointsPerMm,
                       m.rectMm.width() * kPointsPerMm, m.rectMm.height() * kPointsPerMm);
        // Saved for each memo, so the clip set for one text does not cut off the next.
        painter.save();
        painter.setPen(QPen(Qt::black, 0.5));
        painter.setBrush(Qt::NoBrush);
        if (m.frame)
            painter.drawRect(r);
        if (m.underline)
            painter.drawLine(r.bottomLeft(), r.bottomRight());
        if (!m.text.isEmpty()) {
            QFont font(QStringLiteral("Liberation Sans"));
            font.setStyleHint(QFont::SansSerif);
            font.setPixelSize(m.fontSize);  // the painter draws in points
            font.setBold(m.bold);
            font.setItalic(m.italic);
            painter.setFont(font);
            // Text that does not fit is cut at the rectangle. Frame and underline are drawn before
            // this, since the clip would take away the outer half of their lines.
            painter.setClipRect(r);
            const int flags = int(m.align) | (m.wrap ? int(Qt::TextWordWrap) : 0);
            painter.drawText(r.adjusted(1.5, 0, -1.5, 0), flags, m.text);
        }
        painter.restore();
    }
}

// An existing file is never overwritten, so changes made to it survive; the built-in text is
// written only when there is none.
bool ensureWaybillFormCopy(const QString& path, QString* error)
{
    if (QFileInfo::exists(path))
        return true;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    f.write(WaybillForm::shippedText());
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

LoadedWaybillForm loadWaybillForm(const QString& path)
{
    // The built-in form is set first, so every early return below hands back a form that goes with
    // its message.
    LoadedWaybillForm out{WaybillForm::shipped(), QString()};
    QString error;
    if (!ensureWaybillFormCopy(path, &error)) {
        out.problem = QStringLiteral("Не удалось создать описание бланка путевого листа %1: %2. %3")
                          .arg(path, error, shippedUse());
        return out;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        out.problem = QStringLiteral("Не удалось прочитать описание бланка путевого листа %1: %2. %3")
                          .arg(path, f.errorString(), shippedUse());
        return out;
    }
    // Line by line, so that bytes that are no UTF-8 are reported with
    // their line.
    const QList<QByteArray> bytes = f.readAll().split('\n');
    QStringList lines;
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        // A new decoder for each line keeps an error or an unfinished character from carrying
        // over. Cutting the bytes first is sound, because a line feed byte never occurs inside a
        // longer UTF-8 character.
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The bytes are decoded by this assignment, so hasError() has to be asked after it.
        QString line = utf8(bytes[n]);
        if (utf8.hasError()) {
            out.problem = QStringLiteral("Описание бланка путевого листа %1, строка %2: текст не в кодировке UTF-8. %3")
                              .arg(path)
                              .arg(n + 1)
                              .arg(shippedUse());
            return out;
        }
        lines << line;
    }
    WaybillForm::ParseError bad;
    // Joined with the same separator as they were split, so the line number in the parse error
    // matches the file.
    std::optional<WaybillForm> parsed = WaybillForm::parse(lines.join(u'\n'), &bad);
    if (!parsed) {
        out.problem = QStringLiteral("Описание бланка путевого листа %1, строка %2: %3. %4")
                          .arg(path)
                          .arg(bad.line)
                          .arg(bad.reason, shippedUse());
        return out;
    }
    out.form = std::move(*parsed);
    return out;
}

void fillWaybillForm(WaybillForm& form, const WaybillSheet& sheet)
{
    for (const auto& [name, text] : sheet.fields)
        form.setText(name, text);
    const auto memoName = [](int n) { return QStringLiteral("memo%1").arg(n); };
    // All trip rows are emptied first, so rows past the last trip print blank whatever the
    // description or an earlier filling put there. This follows the fields, so a field naming a
    // trip memo is overwritten.
    for (int row = 1; row <= WaybillForm::kTripRows; ++row) {
        form.setText(memoName(WaybillForm::tripNumberMemo(row)), QString());
        form.setText(memoName(WaybillForm::tripPlacesMemo(row)), QString());
        form.setText(memoName(WaybillForm::tripKmMemo(row)), QString());
    }
    // Trips beyond the rows of the form are left off the sheet.
    const int shown = std::min(int(sheet.trips.size()), WaybillForm::kTripRows);
    for (int k = 0; k < shown; ++k) {
        const WaybillTrip& t = sheet.trips[size_t(k)];
        const int row = k + 1;
        form.setText(memoName(WaybillForm::tripNumberMemo(row)), QString::number(t.number));
        form.setText(memoName(WaybillForm::tripPlacesMemo(row)), t.places);
        // Only the places take the sheet's font size; number and distance keep the size from the
        // description.
        form.setFontSize(memoName(WaybillForm::tripPlacesMemo(row)), sheet.tripFontSize);
        form.setText(memoName(WaybillForm::tripKmMemo(row)), NumText(t.km));
    }
}

ReportDocument waybillDocument(const WaybillForm& form)
{
    // The document owns a copy, so later changes to the caller's form do not alter pages already
    // shown.
    return ReportDocument::drawn(QStringLiteral("Путевой лист"), std::make_shared<WaybillForm>(form));
}

}  // namespace corvane
