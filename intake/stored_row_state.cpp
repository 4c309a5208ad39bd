/*
 * Stored rows are thinned and applied here in two independent steps. NewestRows reduces batches to
 * one position row and one fuel row per object, and apply_stored_row writes a single row into the
 * object's live state. Both compare moments in days: NewestRows gets them from stored_moment,
 * apply_stored_row from its caller. On equal moments thinning takes the later row, while applying
 * skips it, so applying a row twice changes nothing.
 */
#include "intake/stored_row_state.h"

#include <QDate>
#include <QHash>
#include <QTime>
#include <utility>

#include "intake/intake_objects.h"
#include "shell/daycount.h"

namespace corvane {

void apply_stored_row(IntakeObjects& objects, const pending_row& r, double moment)
{
    const int idObj = r.id_obj.toInt();
    const int index = objects.ind_from_id_obj(idObj);
    if (index < 0)
        return;
    bool ok = false;
    const int message = r.message.toInt(&ok);
    if (!ok)
        return;
    LiveObjectState& s = objects.live(index);
    const qint64 speed = qint64(r.speed.toDouble());
    // Fuel and position are each checked against their own time, so a newer position does not
    // block a fuel row.
    if (message == 4 || message == 6) {
        if (moment <= s.fuelNowTime)
            return;
        if (message == 4) {
            s.fuelNow1 = objects.calc_fuel(speed, idObj);
        } else {
            // Message 6 packs two 16-bit values into speed: 0x00140064 gives 100 for the first and
            // 20 for the second. Without bit 5 in satellite, fuelNow2 stays -1.
            s.fuelNow1 = -1;
            s.fuelNow2 = -1;
            s.fuelNow1 = objects.calc_fuel(speed & 0xffff, idObj);
            if (r.satellite.toLongLong() & (1 << 5))
                s.fuelNow2 = objects.calc_fuel2((speed >> 16) & 0xffff, idObj);
        }
        s.fuelNowTime = moment;
    } else if (message == 255) {
        if (moment <= s.pos.moment())
            return;
        s.pos.setMoment(moment);
        s.pos.lat = r.lat.toDouble();
        s.pos.lon = r.lon.toDouble();
        s.pos.contr = QStringLiteral("NOP");
        s.pos.contrFlag = false;
        s.pos.lcontr = 0;
        s.pos.height = qint64(r.height.toDouble());
        s.pos.speed = speed;
        s.pos.satellite = r.satellite.toLongLong();
        s.pos.online = r.online.toInt();
        s.pos.starter = r.starter.toInt();
        s.pos.message = 255;
    }
}

void NewestRows::add(const PendingRows& rows)
{
    for (const pending_row& r : rows) {
        const bool position = r.message == QLatin1String("255");
        if (!position && r.message != QLatin1String("4") && r.message != QLatin1String("6"))
            continue;
        double moment = 0;
        if (!stored_moment(r, &moment))
            continue;
        // Messages 4 and 6 share the suffix, so they compete for one fuel place.
        const QString key = r.id_obj + (position ? QLatin1Char('p') : QLatin1Char('f'));
        const auto it = m_at.constFind(key);
        if (it == m_at.cend()) {
            m_at.insert(key, m_rows.size());
            m_rows.append(r);
            m_moments.append(moment);
        } else if (moment >= m_moments[it.value()]) {
            // Overwriting in place keeps the indexes in m_at valid.
            m_rows[it.value()] = r;
            m_moments[it.value()] = moment;
        }
    }
}

PendingRows NewestRows::take()
{
    m_moments.clear();
    m_at.clear();
    return std::exchange(m_rows, PendingRows());
}

PendingRows newest_rows(const PendingRows& rows)
{
    NewestRows newest;
    newest.add(rows);
    return newest.take();
}

bool stored_moment(const pending_row& r, double* moment)
{
    // The time field holds the whole date-time in mode 6.
    const bool dateTime = r.time.size() > 8;
    const QDate date = QDate::fromString(dateTime ? r.time.left(10) : r.date, QStringLiteral("yyyy-MM-dd"));
    // The fraction of the day is added to the date: 06:00:00 gives 0.25.
    const QTime time = QTime::fromString(dateTime ? r.time.mid(11, 8) : r.time.left(8), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return false;
    *moment = EncodeDate(date.year(), date.month(), date.day()) + time.msecsSinceStartOfDay() / 86400000.0;
    return true;
}

}  // namespace corvane
