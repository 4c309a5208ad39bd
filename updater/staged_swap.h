#pragma once
// Replaces installed files by staged ones, one rename at a time, with a
// journal written before the first rename: every old file is moved to its
// backup place and the new one renamed into its place. A failure undoes the
// renames in reverse; a journal left by a killed updater is finished (when it
// says the swap was complete) or undone by the next start, so the files end
// either all old or all new.
#include <QList>
#include <QString>

namespace corvane::updater {

struct SwapItem {
    QString staged;  // the new file, extracted
    QString target;  // where it goes
    QString backup;  // where the old file is kept until the swap is done
};

class StagedSwap {
public:
    explicit StagedSwap(QString journalPath);

    // Writes the journal, then swaps every item. On a failure the renames
    // done so far are undone, the journal removed, and false returned with
    // *error. On success the journal says "done"; call finish() to drop the
    // backups.
    bool run(const QList<SwapItem>& items, QString* error);
    // Removes the backups, the staged leftovers and the journal.
    void finish();

    enum class Recovery { Nothing, Finished, Undone, Failed };
    // What a journal left behind says: finishes a complete swap, undoes an
    // incomplete one. Nothing when there is no journal.
    Recovery recover(QString* error);

    bool journalExists() const;
    QString journalPath() const { return m_journal; }

    // For tests: stop dead after that many renames, as a killed process
    // would (no undo, the journal stays). Negative: no limit.
    void setStopAfterRenames(int n) { m_stopAfter = n; }
    // For tests: a pause after every rename, so that a test can kill the
    // process in the middle of the swap.
    void setPauseAfterRenameMs(int ms) { m_pauseMs = ms; }

private:
    struct Entry {
        SwapItem item;
        bool existed = false;
    };
    bool writeJournal(const QList<Entry>& entries, bool done, QString* error) const;
    bool readJournal(QList<Entry>* entries, bool* done) const;
    bool undo(const QList<Entry>& entries, QString* error) const;
    void cleanup(const QList<Entry>& entries) const;
    void pauseForTests() const;

    QString m_journal;
    int m_stopAfter = -1;
    int m_pauseMs = 0;
};

}  // namespace corvane::updater
