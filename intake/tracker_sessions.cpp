/*
 * Keeps the table of device connections together with a list of row edits from which a grid can
 * follow it. The event methods look an entry up by its connection and alter its state, and step
 * ages the entries, rewrites their texts and reports connections idle for too long. Edits are
 * listed in the order they were made, so a copy fed from takeChanges through apply_session_changes
 * stays in line only if no batch is skipped or reordered.
 */
#include "intake/tracker_sessions.h"

#include "shell/language.h"

namespace corvane {

// Positions refer to the table as the preceding changes left it, so the list is replayed front to
// back: after Removed 0, the former row 1 is row 0. An Added position is clamped into the table,
// while a Changed or Removed one outside it is ignored.
void apply_session_changes(TrackerSessionRows& rows, const TrackerSessionChanges& changes)
{
    for (const TrackerSessionChange& c : changes) {
        switch (c.kind) {
        case TrackerSessionChange::Kind::Added:
            rows.insert(qBound(0, c.row, int(rows.size())), c.texts);
            break;
        case TrackerSessionChange::Kind::Changed:
            if (c.row >= 0 && c.row < rows.size())
                rows[c.row] = c.texts;
            break;
        case TrackerSessionChange::Kind::Removed:
            if (c.row >= 0 && c.row < rows.size())
                rows.remove(c.row);
            break;
        case TrackerSessionChange::Kind::Cleared:
            rows.clear();
            break;
        }
    }
}

TrackerSessions::TrackerSessions(int timeoutSeconds, int idleShownAfter, int endedKeptSeconds, int maxEndedKept)
    : m_timeout(timeoutSeconds), m_idleShownAfter(idleShownAfter), m_endedKept(endedKeptSeconds),
      m_maxEnded(maxEndedKept)
{
}

int TrackerSessions::indexOf(Connection c) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].connection == c)
            return i;
    return -1;
}

void TrackerSessions::setTexts(int index, const TrackerSessionRow& texts)
{
    Entry& e = m_entries[index];
    if (e.row == texts)
        return;
    e.row = texts;
    m_changes.append({TrackerSessionChange::Kind::Changed, index, texts});
}

void TrackerSessions::remove(int index)
{
    if (!m_entries[index].active)
        --m_endedCount;
    m_entries.remove(index);
    m_changes.append({TrackerSessionChange::Kind::Removed, index, {}});
}

// Entries stand in the order they were added, so the ended session that connected first goes
// first, even if another ended before it. The index stays put after a removal because the next
// entry moves into it.
void TrackerSessions::trimEnded()
{
    for (int i = 0; m_endedCount > m_maxEnded && i < m_entries.size();) {
        if (!m_entries[i].active)
            remove(i);
        else
            ++i;
    }
}

void TrackerSessions::add(Connection c)
{
    Entry e;
    e.connection = c;
    // What the first step will show.
    e.row = {deviceText(e, 469), QString::number(0) + restr(472)};
    m_entries.append(e);
    m_changes.append({TrackerSessionChange::Kind::Added, int(m_entries.size()) - 1, e.row});
    m_timerRunning = true;
}

void TrackerSessions::packetAccepted(Connection c, int device)
{
    const int i = indexOf(c);
    if (i < 0 || !m_entries[i].active)
        return;
    m_entries[i].secondsAtLastPacket = m_entries[i].seconds;
    m_entries[i].device = device;
}

// The row text stays as it was; a later ended() writes the closing words without counting the
// entry a second time.
void TrackerSessions::deactivate(Connection c)
{
    const int i = indexOf(c);
    if (i < 0 || !m_entries[i].active)
        return;
    m_entries[i].active = false;
    ++m_endedCount;
    trimEnded();
}

void TrackerSessions::expire(Connection c)
{
    const int i = indexOf(c);
    if (i < 0 || !m_entries[i].active)
        return;
    Entry& e = m_entries[i];
    e.active = false;
    e.expired = true;
    ++m_endedCount;
    setTexts(i, {deviceText(e, 469), restr(473)});
    trimEnded();
}

void TrackerSessions::ended(Connection c)
{
    const int i = indexOf(c);
    if (i < 0)
        return;
    Entry& e = m_entries[i];
    if (e.expired)
        return;  // it keeps saying that it expired
    if (e.active) {
        e.active = false;
        ++m_endedCount;
    }
    setTexts(i, {deviceText(e, 474), restr(475)});
    // Trimming comes last because it can remove this very entry or shift its index.
    trimEnded();
}

bool TrackerSessions::isActive(Connection c) const
{
    const int i = indexOf(c);
    return i >= 0 && m_entries[i].active;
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
    for (const Entry& e : m_entries)
        anyActive = anyActive || e.active;
    // Once no entry is active the ended ones go too, even those whose keeping time is not over.
    if (!anyActive) {
        m_entries.clear();
        m_endedCount = 0;
        m_changes.append({TrackerSessionChange::Kind::Cleared, 0, {}});
        m_timerRunning = false;
        result.timerStopped = true;
        return result;
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if (!e.active) {
            // An ended session keeps its last words for a while.
            ++e.secondsEnded;
            continue;
        }
        int idle = e.seconds - e.secondsAtLastPacket;
        QString session;
        if (idle > m_idleShownAfter)
            session = restr(470) + QString::number(e.seconds) + restr(471) + QString::number(idle)
                + QLatin1Char('/') + QString::number(m_timeout) + restr(472);
        else
            session = QString::number(e.seconds) + restr(472);
        // The text above uses the age before this increment, the time-out test the age after it.
        // With a time-out of 60 and no packet, 59/60 is the last idle text: the next step starts
        // at 60, reaches 61 and expires the entry.
        ++e.seconds;
        idle = e.seconds - e.secondsAtLastPacket;
        if (idle > m_timeout) {
            e.active = false;
            e.expired = true;
            ++m_endedCount;
            setTexts(i, {deviceText(e, 469), restr(473)});
            result.timedOut.append(e.connection);
        } else {
            setTexts(i, {deviceText(e, 469), session});
        }
    }
    // Runs backwards so that a removal shifts only entries already checked. With 60 seconds kept,
    // an entry goes at the 61st step that finds it ended.
    for (int i = int(m_entries.size()) - 1; i >= 0; --i)
        if (!m_entries[i].active && m_entries[i].secondsEnded > m_endedKept)
            remove(i);
    trimEnded();
    return result;
}

TrackerSessionRows TrackerSessions::rows() const
{
    TrackerSessionRows out;
    for (const Entry& e : m_entries)
        out.append(e.row);
    // This filler has no entry behind it, and row positions in the changes do not count it.
    if (out.isEmpty())
        out.append(TrackerSessionRow{});
    return out;
}

TrackerSessionChanges TrackerSessions::takeChanges()
{
    TrackerSessionChanges out;
    out.swap(m_changes);
    return out;
}

}  // namespace corvane
