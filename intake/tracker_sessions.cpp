#include "intake/tracker_sessions.h"

#include "shell/language.h"

namespace corvane {

TrackerSessions::TrackerSessions(int timeoutSeconds, int idleShownAfter)
    : m_timeout(timeoutSeconds), m_idleShownAfter(idleShownAfter)
{
}

void TrackerSessions::add(Connection c)
{
    Entry e;
    e.connection = c;
    m_entries.append(e);
    m_timerRunning = true;
}

void TrackerSessions::packetAccepted(Connection c, int device)
{
    for (Entry& e : m_entries)
        if (e.connection == c && e.active) {
            e.secondsAtLastPacket = e.seconds;
            e.device = device;
        }
}

void TrackerSessions::deactivate(Connection c)
{
    for (Entry& e : m_entries)
        if (e.connection == c)
            e.active = false;
}

void TrackerSessions::ended(Connection c)
{
    for (Entry& e : m_entries)
        if (e.connection == c && !e.expired) {
            e.active = false;
            e.row.object = deviceText(e, 474);
            e.row.session = restr(475);
        }
}

bool TrackerSessions::isActive(Connection c) const
{
    for (const Entry& e : m_entries)
        if (e.connection == c)
            return e.active;
    return false;
}

QString TrackerSessions::deviceText(const Entry& e, int unknownRestr) const
{
    return e.device < 1 ? restr(unknownRestr) : QString::number(e.device);
}

TrackerSessions::Step TrackerSessions::step()
{
    Step result;
    if (m_entries.isEmpty()) {
        m_timerRunning = false;
        result.timerStopped = true;
        return result;
    }
    bool anyActive = false;
    for (Entry& e : m_entries) {
        if (e.active)
            anyActive = true;
        e.row.object = deviceText(e, 469);
        int idle = e.seconds - e.secondsAtLastPacket;
        if (e.active && idle > m_idleShownAfter)
            e.row.session = restr(470) + QString::number(e.seconds) + restr(471) + QString::number(idle)
                + QLatin1Char('/') + QString::number(m_timeout) + restr(472);
        else
            e.row.session = QString::number(e.seconds) + restr(472);
        ++e.seconds;
        idle = e.seconds - e.secondsAtLastPacket;
        if (e.active && idle > m_timeout) {
            e.active = false;
            e.expired = true;
            e.row.object = deviceText(e, 469);
            e.row.session = restr(473);
            result.timedOut.append(e.connection);
        }
    }
    if (!anyActive) {
        m_entries.clear();
        m_timerRunning = false;
        result.timerStopped = true;
    }
    return result;
}

TrackerSessionRows TrackerSessions::rows() const
{
    TrackerSessionRows out;
    for (const Entry& e : m_entries)
        out.append(e.row);
    if (out.isEmpty())
        out.append(TrackerSessionRow{});
    return out;
}

}  // namespace corvane
