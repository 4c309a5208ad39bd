/*
 * Turns a KvqMap into the bytes of a map file and back. Writing goes from the map to cp1251 text,
 * to a zip archive in memory, to the file; reading runs that path backwards and stops at the first
 * step that fails, passing on its message. The text has no keys: a value is known only by its
 * line's place, so writeKvqText and parseKvqText must keep exactly the same order, with each count
 * ahead of its items.
 */
#include "geo/kvq_file.h"

#include "shell/cp1251.h"
#include "shell/numtext.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <limits>

#include <zip.h>

namespace corvane {
namespace {

// A map file's text is not expected to come near this.
constexpr zip_uint64_t kMaxEntrySize = 512ull * 1024 * 1024;

// A line break left in a name or comment would push all later values down and make the text
// unreadable. CR and LF are replaced separately, so a CR LF pair becomes two spaces.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// The style values in the file's order, with the range of each column.
struct StyleField {
    const char* name;
    qint64 max;
};
// The order must match styleOf and setStyle, which address the same values by index alone. The
// limits 255 and 65535 are those of quint8 and quint16, so a value that passed the check loses
// nothing when setStyle narrows it. The names serve only the error messages.
constexpr StyleField kStyle[16] = {
    {"ccolr", 255},        {"ccolg", 255},         {"ccolb", 255},       {"ccola", 255},
    {"pcolr", 255},        {"pcolg", 255},         {"pcolb", 255},       {"pcola", 255},
    {"contour_width", 65535}, {"contour_dash", 255}, {"paint_hatch", 255}, {"m1", 255},
    {"m2", 255},           {"object_type", 3},     {"font_size", 65535}, {"code", 65535},
};

std::array<qint64, 16> styleOf(const Primitive& p)
{
    return {p.contour.r, p.contour.g, p.contour.b, p.contour.a, p.fill.r, p.fill.g, p.fill.b, p.fill.a,
            p.contour_width, p.contour_dash, p.paint_hatch, p.m1, p.m2, p.object_type, p.font_size, p.code};
}

void setStyle(Primitive& p, const std::array<qint64, 16>& v)
{
    p.contour = {quint8(v[0]), quint8(v[1]), quint8(v[2]), quint8(v[3])};
    p.fill = {quint8(v[4]), quint8(v[5]), quint8(v[6]), quint8(v[7])};
    p.contour_width = quint16(v[8]);
    p.contour_dash = quint8(v[9]);
    p.paint_hatch = quint8(v[10]);
    p.m1 = quint8(v[11]);
    p.m2 = quint8(v[12]);
    p.object_type = quint8(v[13]);
    p.font_size = quint16(v[14]);
    p.code = quint16(v[15]);
}

// Splits the text once and hands the lines out in order. Empty lines are kept, because a name or
// comment may be empty, but a line break at the very end adds no further line. The caller asks
// atEnd() before take(), which does not check.
class Lines {
public:
    explicit Lines(const QByteArray& text)
    {
        qsizetype start = 0;
        while (start < text.size()) {
            qsizetype end = text.indexOf('\n', start);
            if (end < 0)
                end = text.size();
            qsizetype stop = end;
            if (stop > start && text.at(stop - 1) == '\r')
                --stop;
            lines_.push_back(text.mid(start, stop - start));
            start = end + 1;
        }
    }
    bool atEnd() const { return next_ >= lines_.size(); }
    qsizetype left() const { return lines_.size() - next_; }
    int lineNo() const { return int(next_) + 1; }  // of the next line
    const QByteArray& take() { return lines_[next_++]; }

private:
    std::vector<QByteArray> lines_;
    qsizetype next_ = 0;
};

// Accepts digits only, with blanks around them, so a sign, a decimal point or an empty line is
// refused. At most 18 digits pass, which keeps toLongLong() from overflowing: the largest such
// number, 999999999999999999, is below the qint64 limit of about 9.22e18. `value` is already set
// when it turns out to be above `max`, so callers go by the result.
bool wholeNumber(const QByteArray& line, qint64 max, qint64& value)
{
    const QByteArray t = line.trimmed();
    if (t.isEmpty() || t.size() > 18)
        return false;
    for (char c : t)
        if (c < '0' || c > '9')
            return false;
    value = t.toLongLong();
    return value <= max;
}

}  // namespace

int KvqMap::primitiveCount() const
{
    int n = 0;
    for (const KvqGroup& g : groups)
        n += int(g.primitives.size());
    return n;
}

int KvqMap::vertexCount() const
{
    int n = 0;
    for (const KvqGroup& g : groups)
        for (const Primitive& p : g.primitives)
            n += int(p.vertices.size());
    return n;
}

QByteArray writeKvqText(const KvqMap& map)
{
    QString out;
    const auto line = [&out](const QString& s) {
        out += s;
        out += QStringLiteral("\r\n");
    };
    line(QString::number(map.groups.size()));
    for (const KvqGroup& g : map.groups) {
        line(oneLine(g.name));
        line(QString::number(g.primitives.size()));
        for (const Primitive& p : g.primitives) {
            line(oneLine(p.comment));
            for (qint64 v : styleOf(p))
                line(QString::number(v));
            line(QString::number(p.vertices.size()));
            for (const LonLatPoint& v : p.vertices) {
                line(NumText(v.lon));
                line(NumText(v.lat));
            }
        }
    }
    return toCp1251(out);
}

// Groups move into `out` as they are finished and fail() empties it again, so the caller gets the
// whole map or none of it.
bool parseKvqText(const QByteArray& text, KvqMap& out, QString* error)
{
    out.groups.clear();
    Lines lines(text);
    const auto fail = [&](int lineNo, const QString& why) {
        out.groups.clear();
        if (error)
            *error = QStringLiteral("строка %1: %2").arg(lineNo).arg(why);
        return false;
    };
    // The counts are checked against the lines left, but earlier items'
    // vertices may take the lines later items need: every read checks.
    const auto ended = [&] { return fail(lines.lineNo(), QStringLiteral("файл кончился")); };
    // The limit is taken after the count's own line is gone. In a text of 21 lines the group count
    // leaves 20, so at 2 lines per group 10 is accepted and 11 refused. Dividing the lines left,
    // rather than multiplying the count, cannot overflow. This check is also what lets the
    // vertices be reserved from a number read out of the file.
    const auto count = [&](const char* what, qint64 perItem, qint64& value) {
        const int no = lines.lineNo();
        if (lines.atEnd())
            return fail(no, QStringLiteral("файл кончился, ожидалось число (%1)").arg(QString::fromUtf8(what)));
        // Each item takes at least perItem lines: a count beyond the text is refused.
        if (!wholeNumber(lines.take(), std::numeric_limits<qint64>::max() / 4, value) ||
            value > lines.left() / perItem)
            return fail(no, QStringLiteral("неверное число (%1)").arg(QString::fromUtf8(what)));
        return true;
    };
    qint64 groups = 0;
    if (!count("групп", 2, groups))
        return false;
    for (qint64 g = 0; g < groups; ++g) {
        KvqGroup group;
        if (lines.atEnd())
            return ended();
        group.name = fromCp1251(lines.take());
        qint64 prims = 0;
        // 18 is the least a primitive takes: its comment, 16 style values and the vertex count.
        // Likewise a group takes at least 2 lines, its name and its primitive count.
        if (!count("примитивов", 18, prims))
            return false;
        for (qint64 i = 0; i < prims; ++i) {
            Primitive p;
            if (lines.atEnd())
                return ended();
            p.comment = fromCp1251(lines.take());
            std::array<qint64, 16> style{};
            for (int k = 0; k < 16; ++k) {
                // Noted before take(), which moves lineNo() on to the following line; the message
                // must name the line that holds the value.
                const int no = lines.lineNo();
                if (lines.atEnd())
                    return ended();
                if (!wholeNumber(lines.take(), kStyle[k].max, style[size_t(k)]))
                    return fail(no, QStringLiteral("неверное значение %1").arg(QLatin1String(kStyle[k].name)));
            }
            setStyle(p, style);
            qint64 vertices = 0;
            if (!count("вершин", 2, vertices))
                return false;
            p.vertices.reserve(size_t(vertices));
            for (qint64 v = 0; v < vertices; ++v) {
                double c[2];
                for (double& x : c) {
                    const int no = lines.lineNo();
                    if (lines.atEnd())
                        return ended();
                    bool ok = false;
                    x = parseDouble(QString::fromLatin1(lines.take().trimmed()), &ok);
                    if (!ok || !std::isfinite(x) || std::fabs(x) > 1000)
                        return fail(no, QStringLiteral("неверная координата"));
                }
                p.vertices.push_back(LonLatPoint{c[0], c[1]});
            }
            group.primitives.push_back(std::move(p));
        }
        out.groups.push_back(std::move(group));
    }
    return true;
}

QString kvqEntryName(const QString& mapFilePath)
{
    return QFileInfo(mapFilePath).fileName() + QLatin1Char('g');
}

bool zipKvqText(const QString& entryName, const QByteArray& text, QByteArray& archive, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &ze);
    if (!buffer) {
        zip_error_fini(&ze);
        return fail(QStringLiteral("нет памяти для архива"));
    }
    // zip_close() drops the archive's reference to the source after writing the finished archive
    // into it. This extra reference keeps the buffer alive past that point, so that the bytes can
    // be read back below.
    zip_source_keep(buffer);
    zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, &ze);
    if (!z) {
        zip_source_free(buffer);
        zip_error_fini(&ze);
        return fail(QStringLiteral("архив не создан"));
    }
    // The text is not copied: the last 0 leaves ownership with the caller, and libzip reads the
    // bytes only when zip_close() compresses them. `text` must stay unchanged until then.
    zip_source_t* entry = zip_source_buffer(z, text.constData(), zip_uint64_t(text.size()), 0);
    const QByteArray name = entryName.toUtf8();
    if (!entry || zip_file_add(z, name.constData(), entry, ZIP_FL_ENC_UTF_8) < 0) {
        // zip_file_add() takes the entry over only when it succeeds, so after a failure it is
        // freed here. The message is copied before zip_discard(), because its text belongs to the
        // archive.
        const QString why = QString::fromLocal8Bit(zip_strerror(z));
        if (entry)
            zip_source_free(entry);
        zip_discard(z);
        zip_source_free(buffer);
        zip_error_fini(&ze);
        return fail(why);
    }
    if (zip_close(z) < 0) {
        const QString why = QString::fromLocal8Bit(zip_strerror(z));
        zip_discard(z);
        zip_source_free(buffer);
        zip_error_fini(&ze);
        return fail(why);
    }
    archive.clear();
    bool ok = zip_source_open(buffer) == 0;
    if (ok) {
        zip_source_seek(buffer, 0, SEEK_END);
        const zip_int64_t size = zip_source_tell(buffer);
        zip_source_seek(buffer, 0, SEEK_SET);
        archive.resize(qsizetype(size));
        ok = size >= 0 && zip_source_read(buffer, archive.data(), zip_uint64_t(size)) == size;
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    zip_error_fini(&ze);
    return ok || fail(QStringLiteral("архив не прочитан из памяти"));
}

bool kvqEntryText(const QByteArray& archive, const QString& mapFilePath, QByteArray& text, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    text.clear();
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* src = zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &ze);
    if (!src) {
        zip_error_fini(&ze);
        return fail(QStringLiteral("файл карт не читается"));
    }
    zip_t* z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
    if (!z) {
        zip_source_free(src);
        zip_error_fini(&ze);
        return fail(QStringLiteral("файл карт не является zip-архивом"));
    }
    zip_error_fini(&ze);
    const zip_int64_t entries = zip_get_num_entries(z, 0);
    const QByteArray wanted = kvqEntryName(mapFilePath).toUtf8();
    // The exact name wins, but a lone entry is taken under another name too, so a map file renamed
    // from a.kvq to b.kvq and still holding a.kvqg opens. With two or more entries the name must
    // match.
    zip_int64_t index = zip_name_locate(z, wanted.constData(), ZIP_FL_ENC_GUESS);
    if (index < 0 && entries == 1)
        index = 0;
    if (index < 0) {
        zip_discard(z);
        return fail(QStringLiteral("в файле карт нет записи %1").arg(QString::fromUtf8(wanted)));
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, zip_uint64_t(index), 0, &st) < 0 || !(st.valid & ZIP_STAT_NAME) ||
        !(st.valid & ZIP_STAT_SIZE)) {
        zip_discard(z);
        return fail(QStringLiteral("запись файла карт не читается"));
    }
    const QString name = QString::fromUtf8(st.name);
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1String(".."))) {
        zip_discard(z);
        return fail(QStringLiteral("запись файла карт с путём: %1").arg(name));
    }
    // Checked on the stated size before the buffer is made, so that a small archive stating a huge
    // size is refused without allocating it.
    if (st.size > kMaxEntrySize) {
        zip_discard(z);
        return fail(QStringLiteral("запись файла карт слишком велика"));
    }
    zip_file_t* f = zip_fopen_index(z, zip_uint64_t(index), 0);
    if (!f) {
        zip_discard(z);
        return fail(QStringLiteral("запись файла карт не открывается"));
    }
    text.resize(qsizetype(st.size));
    const zip_int64_t got = st.size ? zip_fread(f, text.data(), st.size) : 0;
    zip_fclose(f);
    zip_discard(z);
    if (got < 0 || zip_uint64_t(got) != st.size) {
        text.clear();
        return fail(QStringLiteral("запись файла карт повреждена"));
    }
    return true;
}

bool writeKvqFile(const QString& path, const KvqMap& map, QString* error)
{
    QByteArray archive;
    if (!zipKvqText(kvqEntryName(path), writeKvqText(map), archive, error))
        return false;
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed open, a
    // short write or a failed commit leaves a file already at `path` as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(archive) != archive.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool readKvqFile(const QString& path, KvqMap& map, QString* error)
{
    map.groups.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray archive = f.readAll();
    QByteArray text;
    return kvqEntryText(archive, path, text, error) && parseKvqText(text, map, error);
}

}  // namespace corvane
