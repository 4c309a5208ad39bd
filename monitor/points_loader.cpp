#include "monitor/points_loader.h"

#include "data/raw_result_page.h"
#include "shell/cp1251.h"
#include "shell/language.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVarLengthArray>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace corvane {

namespace {

// The numbers of a packed row. Integers that come as decimals are cut.
struct PackedRow {
    qint64 n[PackedFieldCount] = {};
    double lat = 0;
    double lon = 0;
    double lcontr = 0;
};

bool isRealField(int k)
{
    return k == FieldLat || k == FieldLon || k == FieldLcontr;
}

// An integer of at most 18 digits, with or without a minus, as from_chars
// reads it.
bool plainInteger(const char* begin, const char* end, qint64& value)
{
    const bool minus = begin != end && *begin == '-';
    const char* p = begin + (minus ? 1 : 0);
    if (p == end || end - p > 18)
        return false;
    qint64 v = 0;
    for (; p != end; ++p) {
        const unsigned digit = unsigned(static_cast<unsigned char>(*p)) - '0';
        if (digit > 9)
            return false;
        v = v * 10 + digit;
    }
    value = minus ? -v : v;
    return true;
}

// A decimal of at most 15 digits with digits on both sides of its point (or
// no point), with or without a minus, as from_chars reads it: its digits and
// the power of ten are exact doubles, so the one division rounds the exact
// value once, as from_chars does.
bool plainDecimal(const char* begin, const char* end, double& value)
{
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool minus = begin != end && *begin == '-';
    const char* const first = begin + (minus ? 1 : 0);
    quint64 digits = 0;
    int count = 0;
    int afterPoint = -1;  // no point yet
    for (const char* p = first; p != end; ++p) {
        if (*p == '.') {
            if (afterPoint >= 0 || p == first)
                return false;
            afterPoint = 0;
            continue;
        }
        const unsigned digit = unsigned(static_cast<unsigned char>(*p)) - '0';
        if (digit > 9 || ++count > 15)
            return false;
        digits = digits * 10 + digit;
        if (afterPoint >= 0)
            ++afterPoint;
    }
    if (count == 0 || afterPoint == 0)
        return false;
    const double v = double(digits) / kPowers[afterPoint < 0 ? 0 : afterPoint];
    value = minus ? -v : v;
    return true;
}

// The numbers of a packed row from its text's bytes (ASCII; a byte past
// 127 in a number makes the row unreadable, as does a number of more than
// 64 characters). Text after the last number is not looked at.
bool parsePacked(const char* text, qsizetype n, PackedRow& out)
{
    constexpr qsizetype kLongest = 64;
    int field = 0;
    qsizetype i = 0;
    while (field < PackedFieldCount) {
        const qsizetype first = i;
        while (i < n && text[i] != ',') {
            if (static_cast<unsigned char>(text[i]) > 127 || i - first >= kLongest)
                return false;
            ++i;
        }
        const char* begin = text + first;
        const char* end = text + i;
        double real = 0;
        if (isRealField(field)) {
            if (!plainDecimal(begin, end, real) && std::from_chars(begin, end, real).ptr != end)
                return false;
            if (field == FieldLat)
                out.lat = real;
            else if (field == FieldLon)
                out.lon = real;
            else
                out.lcontr = real;
        } else {
            qint64 v = 0;
            if (!plainInteger(begin, end, v) && std::from_chars(begin, end, v).ptr != end) {
                if (std::from_chars(begin, end, real).ptr != end)
                    return false;
                v = qint64(real);
            }
            out.n[field] = v;
        }
        ++field;
        if (i < n)
            ++i;  // the comma
        else
            break;
    }
    return field == PackedFieldCount;
}

// The same from the text a query gives: a character past 127 stands as a
// byte past 127.
bool parsePacked(QStringView text, PackedRow& out)
{
    QVarLengthArray<char, 256> bytes(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        bytes[i] = c > 127 ? char(0x80) : char(c);
    }
    return parsePacked(bytes.constData(), bytes.size(), out);
}

qint64 momentSeconds(const PackedRow& r)
{
    return (r.n[FieldDays] - kToDaysOfDayCountZero) * 86400 + r.n[FieldSeconds];
}

// The moments-and-codes taken so far: one flat table with open addressing,
// so that a row costs no allocation of its own (a node-based set allocates
// and later frees one node per row).
class TakenKeys {
public:
    // False when `key` was there already.
    bool insert(qint64 key)
    {
        if (key == kFree) {
            const bool fresh = !hasFreeKey_;
            hasFreeKey_ = true;
            return fresh;
        }
        if ((count_ + 1) * 2 > slots_.size())
            grow();
        const size_t mask = slots_.size() - 1;
        for (size_t i = slotOf(key, mask);; i = (i + 1) & mask) {
            if (slots_[i] == key)
                return false;
            if (slots_[i] == kFree) {
                slots_[i] = key;
                ++count_;
                return true;
            }
        }
    }

private:
    static constexpr qint64 kFree = std::numeric_limits<qint64>::min();

    static size_t slotOf(qint64 key, size_t mask)
    {
        return size_t((quint64(key) * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
    }
    void grow()
    {
        std::vector<qint64> old(std::max<size_t>(slots_.size() * 2, 1024), kFree);
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const qint64 key : old) {
            if (key == kFree)
                continue;
            size_t i = slotOf(key, mask);
            while (slots_[i] != kFree)
                i = (i + 1) & mask;
            slots_[i] = key;
        }
    }

    std::vector<qint64> slots_;
    size_t count_ = 0;
    bool hasFreeKey_ = false;
};

// The duplicate drop's memory of the rows taken. The query sends the rows
// newest first, so the rows of one moment stand together and a duplicate
// is found among the codes of the current moment's run alone: no table of
// every moment taken. A row that breaks that order (a time of day past 24
// hours stands under its date, not its moment) turns the check into the
// table of every moment taken, built once from the records taken so far.
class TakenMoments {
public:
    // False when a row of moment `sec` (whole seconds) and `code` was
    // taken already; else the row counts as taken as the next of `records`.
    bool take(qint64 sec, qint64 code, const std::vector<TrackPoint>& records)
    {
        const qint64 code9 = code & 511;
        if (!table_ && inRun_ && sec > runSec_)
            buildTable(records);
        if (table_)
            return table_->insert(sec * 512 + code9);
        if (!inRun_ || sec != runSec_) {
            inRun_ = true;
            runSec_ = sec;
            runCodes_.clear();
        }
        if (std::find(runCodes_.begin(), runCodes_.end(), code9) != runCodes_.end())
            return false;
        runCodes_.push_back(code9);
        // A record keeps the code's low byte only: the rest of such a code
        // is kept here for the table.
        if (code9 > 255)
            wideCodes_.emplace_back(records.size(), code9);
        return true;
    }

private:
    void buildTable(const std::vector<TrackPoint>& records)
    {
        table_ = std::make_unique<TakenKeys>();
        size_t wide = 0;
        for (size_t i = 0; i < records.size(); ++i) {
            qint64 code9 = records[i].message;
            if (wide < wideCodes_.size() && wideCodes_[wide].first == i)
                code9 = wideCodes_[wide++].second;
            table_->insert(qint64(std::llround(records[i].t * 86400.0)) * 512 + code9);
        }
        wideCodes_.clear();
    }

    bool inRun_ = false;
    qint64 runSec_ = 0;
    std::vector<qint64> runCodes_;
    std::vector<std::pair<size_t, qint64>> wideCodes_;
    std::unique_ptr<TakenKeys> table_;
};

TrackPoint completingRecord(const TrackPoint& trigger)
{
    TrackPoint c;
    c.id_obj = trigger.id_obj;
    c.place = 0;
    c.named = 0;
    c.lcontr = 0;
    c.t = trigger.t;
    c.lat = kUnsetCoordinate;
    c.lon = kUnsetCoordinate;
    c.height = 0;
    c.speed = 3;
    c.message = kCodeSensorOff;
    c.trackPointIndex = -1;
    c.satellite = 1;
    c.online = trigger.online;
    c.system = 0;
    c.angle = 0;
    c.starter = 0;
    return c;
}

}  // namespace

namespace {

TrackPoint packedToPoint(const PackedRow& row, quint32 place, qint32 idObj)
{
    TrackPoint p;
    p.id_obj = idObj;
    p.t = double(momentSeconds(row)) / 86400.0;
    p.lat = row.lat;
    p.lon = row.lon;
    p.height = qint32(row.n[FieldHeight]);
    p.speed = row.n[FieldSpeed];
    p.message = quint8(row.n[FieldMessage]);
    p.satellite = qint32(row.n[FieldSatellite]);
    p.place = place;
    p.named = 0;
    p.lcontr = row.lcontr;
    p.system = quint8(row.n[FieldSystem]);
    p.angle = qint32(row.n[FieldAngle]);
    p.starter = quint8(row.n[FieldStarter]);
    p.online = quint8(row.n[FieldOnline]);
    p.sim = quint8(row.n[FieldSim]);
    p.trackPointIndex = -1;
    return p;
}

// The pool index of each place text met in an answer, found by the bytes
// the server sent: a text is decoded and interned once, not once per row.
class PlaceIndex {
public:
    PlaceIndex(PlacePool& pool, bool utf8) : pool_(pool), utf8_(utf8) {}

    // NULL and the empty text are the empty place.
    quint32 of(const char* data, qsizetype size)
    {
        if (!data || size == 0)
            return 0;
        const std::string_view bytes(data, size_t(size));
        const auto it = index_.find(bytes);
        if (it != index_.end())
            return it->second;
        const quint32 place = pool_.intern(utf8_ ? QString::fromUtf8(data, size) : fromCp1251(data, size));
        index_.emplace(std::string(bytes), place);
        return place;
    }

private:
    struct BytesHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    PlacePool& pool_;
    const bool utf8_;
    std::unordered_map<std::string, quint32, BytesHash, std::equal_to<>> index_;
};

}  // namespace

std::optional<TrackPoint> rowToPoint(const QSqlQuery& query, qint32 idObj, TrackPoints& into, qint64* storedMessage)
{
    PackedRow row;
    if (!parsePacked(query.value(ColPacked).toString(), row))
        return std::nullopt;
    if (storedMessage)
        *storedMessage = row.n[FieldMessage];
    return packedToPoint(row, into.pool()->intern(query.value(ColContr).toString()), idObj);
}

QString selectLimitText(qint64 maxSelectMessages, qint64 rowCount)
{
    return restr(447) + QString::number(maxSelectMessages) + restr(448) + QString::number(rowCount)
        + restr(449);
}

void completeSensorOff(TrackPoints& points)
{
    auto& recs = points.records();
    const size_t taken = recs.size();
    bool open = false;
    for (size_t k = taken; k-- > 0;) {
        const TrackPoint r = recs[k];  // copy: push_back may move the records
        if (r.message == kCodeSensorOn) {
            if (open)
                recs.push_back(completingRecord(r));
            open = true;
        } else if (r.message == kCodeSensorOff) {
            open = false;
        } else if (r.message == kCodeIgnitionOff && open) {
            recs.push_back(completingRecord(r));
            open = false;
        }
    }
}

LoadResult load_selection_points(QSqlDatabase& db, const MessageQuery& query, qint64 maxSelectMessages,
                                 std::shared_ptr<PlacePool> pool)
{
    LoadResult result;
    result.points = TrackPoints(std::move(pool));

    MessageQuery q = query;
    q.limit = maxSelectMessages > 0 ? maxSelectMessages + 1 : 0;

    const qint64 lo = lowerEdgeSeconds(q.t1);
    const qint64 hi = upperEdgeSeconds(q.t2);
    TrackPoints& points = result.points;
    TakenMoments seen;
    qint64 rows = 0;
    qint64 unreadable = 0;
    {
        // The rows' bytes as the server sends them, turned into records
        // while it sends the next ones: no QVariant or QString per value,
        // and no copy of the whole answer in the client library first.
        RawResultPage page(true);
        if (!page.run(db, selectionSql(q), &result.error))
            return result;
        PlaceIndex places(*points.pool(), page.utf8());
        PackedRow row;
        while (page.next()) {
            // Past the limit the rows are only counted (the query stops at
            // one more).
            if (++rows > maxSelectMessages && maxSelectMessages > 0)
                continue;
            if (!parsePacked(page.data(ColPacked), page.size(ColPacked), row)) {
                ++unreadable;
                continue;
            }
            const qint64 sec = momentSeconds(row);
            if (sec < lo || sec > hi)
                continue;
            const qint64 code = row.n[FieldMessage];
            if (!seen.take(sec, code, points.records()))
                continue;
            const quint32 place = places.of(page.data(ColContr), page.size(ColContr));
            const TrackPoint p = packedToPoint(row, place, q.idObj);
            if (p.system == 0 || p.system == 2)
                result.usedGps = true;
            if (p.system == 1 || p.system == 2)
                result.usedGlonass = true;
            points.push_back(p);
        }
        if (!page.error().isEmpty()) {
            // The link was lost midway: nothing of the answer is kept.
            result.error = page.error();
            points.clear();
            result.usedGps = result.usedGlonass = false;
            return result;
        }
    }
    result.rowCount = rows;
    if (maxSelectMessages > 0 && rows > maxSelectMessages) {
        result.refused = true;
        points.clear();
        result.usedGps = result.usedGlonass = false;
        QSqlQuery count(db);
        MessageQuery cq = q;
        cq.limit = 0;
        if (count.exec(selectionCountSql(cq)) && count.next())
            result.rowCount = count.value(0).toLongLong();
        return result;
    }
    if (unreadable > 0)
        result.error = QStringLiteral("%1 rows could not be read").arg(unreadable);
    completeSensorOff(points);
    return result;
}

}  // namespace corvane
