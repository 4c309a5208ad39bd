#pragma once
// An OziExplorer track file stored as positions of one object: the points
// of PltReader inserted in multi-row batches of bound values into
// gps_coords, or into the object's own table in data-source mode 6. A
// refused batch is retried row by row so that only the refused rows are
// lost, and counted. A point the table held before the import (the same
// object, moment and place) is not stored again, so a file imported again
// after a stop at a bad line adds only what was missing; when that check
// cannot be made (the table cannot be read), the points are not stored and
// are counted with the reason, rather than risk storing them twice. The
// import stops in order at a cut file or a bad line, keeping what it stored.
// Once a stop is asked (the program begins to close) it stops between
// batches: every batch before is stored whole (its refused rows counted),
// nothing after it is read, and importing the file again adds only what is
// missing.
#include "intake/mess_auto.h"
#include "monitor/plt_reader.h"

#include <QSqlDatabase>
#include <QString>

namespace corvane {

struct PltImportTarget {
    qint32 idObj = 0;
    bool perObjectTable = false;  // data-source mode 6: sgps_coords<idObj>
    double tzOffset = 0;          // the messages' shown time is stored - tzOffset
    double nowLocal = 0;          // the import's moment: column datetime, the entries' receive time
};

// What the import tells while it runs (the main window's message window
// and processing box), on the main thread.
class PltImportProgress {
public:
    virtual ~PltImportProgress() = default;
    // The incoming-messages window takes entries (btMessGPS down or forceMessageLog).
    virtual bool messageLogOn() = 0;
    virtual void addtotable(const mess_auto_array& entries) = 0;
    // Point n of c handled (only while the message log is on).
    virtual void progress(int n, int c) = 0;
};

// What importPlt tells and asks while it runs, on the thread that runs it.
class PltImportSteps {
public:
    virtual ~PltImportSteps() = default;
    // Whether the stored points go to the message window: asked once, at
    // the start.
    virtual bool messageLogOn() = 0;
    // A batch has been handled (only while the message log is on): the
    // entries of its stored points, and point n of c handled.
    virtual void batchDone(const mess_auto_array& entries, int n, int c) = 0;
    // Looked at before the file is read, after every batch and before each
    // row of a refused batch is tried again: true stops the import there
    // (Stopped; the rows of the batch not yet tried are counted failed).
    virtual bool stopAsked() = 0;
};

struct PltImportResult {
    // Stopped: a stop was asked (the program began to close) before the
    // file was read, or during the batch ending at `line`.
    enum class End { Done, Rejected, BadCount, Cut, BadLine, NoDatabase, Stopped };
    End end = End::Done;
    int announced = 0;  // the file's point count
    int stored = 0;
    int skipped = 0;    // break mark neither 0 nor 1
    int failed = 0;     // refused by the database
    int present = 0;    // held by the table before the import: not stored again
    int line = 0;       // the line the import stopped at (Cut, BadLine; Stopped: after it)
    QString why;        // the database's or the line's reason

    // The status-log line that says how it ended and what was kept.
    QString summary() const;
};

// Rows per INSERT.
inline constexpr int kPltBatchRows = 500;

// Runs on the thread that owns `db` (an invalid or closed one: NoDatabase)
// and never lets the events run; a worker runs it (PltImportJob).
PltImportResult importPlt(QIODevice& file, QSqlDatabase db, const PltImportTarget& target,
                          PltImportSteps* steps = nullptr);

// The incoming-messages line of an imported point.
QString pltMessageText(const PltPoint& p);

}  // namespace corvane
