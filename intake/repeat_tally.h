#pragma once
// Conditions that may repeat many times a second (a rejected connection, a
// store the database refuses) are told once, then counted and told in one
// line per period (the owner's timer), so that a flood neither hides the
// first occurrence nor floods the log.
namespace corvane {

// Occurrences of one kind, told per period: the first one of a quiet spell
// in full, the others as a count at the end of each period; a period with
// no occurrence ends the spell.
class RepeatTally {
public:
    // One occurrence; true when it is to be told in full now.
    bool count()
    {
        if (!m_open) {
            m_open = true;
            return true;
        }
        ++m_repeats;
        return false;
    }
    // The period ends: the occurrences not told yet (0: none, the spell ends).
    int endPeriod()
    {
        const int n = m_repeats;
        m_repeats = 0;
        if (n == 0)
            m_open = false;
        return n;
    }

private:
    bool m_open = false;
    int m_repeats = 0;
};

// A failure that lasts until the next success: told once when it starts,
// its repeats counted per period, and its end told.
class FailureSpell {
public:
    // A failure; true when it starts the spell (tell it in full now).
    bool fail()
    {
        if (m_failing) {
            ++m_repeats;
            return false;
        }
        m_failing = true;
        return true;
    }
    // The period ends: the failures not told yet.
    int endPeriod()
    {
        const int n = m_repeats;
        m_repeats = 0;
        return n;
    }
    // A success; true when it ends a spell (tell that it works again).
    // *untold: the failures of the spell not told yet.
    bool succeed(int* untold)
    {
        *untold = m_repeats;
        m_repeats = 0;
        const bool ended = m_failing;
        m_failing = false;
        return ended;
    }
    bool failing() const { return m_failing; }

private:
    bool m_failing = false;
    int m_repeats = 0;
};

}  // namespace corvane
