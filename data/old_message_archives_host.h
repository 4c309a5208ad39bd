#pragma once
// What the archives of old messages (old_message_archives.h) ask of the
// running program: the message balloon for questions and results, the
// status log and the error panel, the busy state and progress of a long
// step, the options dialog's archive list, the viewer of one archive, the
// map redrawn after a cleanup, and the odometer's distance of the
// positions that go. The composition root implements it with the windows;
// tests implement it over plain lists.
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace corvane {

class JobProgress;
class MessageBalloon;
class ScratchDistance;

class OldMessageArchivesHost {
public:
    virtual ~OldMessageArchivesHost() = default;

    virtual MessageBalloon& balloon() = 0;
    // A status-log line; `append` false replaces the last one.
    virtual void log(const QString& line, bool append = true) = 0;
    // A failure: the status log and the error panel.
    virtual void reportError(const QString& line) = 0;

    // The main window's busy globe while the cleanup runs.
    virtual void archivingBusy(bool on) = 0;
    // The options dialog's progress panel while archives are restored; at
    // the end the status bar's activity text is emptied as well.
    virtual void restoringBusy(bool on) = 0;
    // The progress of one long step, shown while the object lives (the main
    // window's data controls stay locked meanwhile); `inDialog` also in the
    // options dialog's progress bar and label.
    virtual std::unique_ptr<JobProgress> progress(bool inDialog) = 0;

    // Whether the options dialog's archive list is there.
    virtual bool hasList() const = 0;
    // The list filled with `rows` (name, creation time, size), each row
    // unticked; none empties it.
    virtual void showList(const QVector<QStringList>& rows) = 0;
    // The column the list is sorted by (0 name, 1 creation time, 2 size).
    virtual int sortColumn() const = 0;
    // The names of the ticked rows, top to bottom; the selected row's name.
    virtual QStringList tickedArchives() const = 0;
    virtual QString currentArchive() const = 0;
    // Restoring file `name`: the dialog's line says `caption`, the row is
    // selected and scrolled into view; the events run right after it.
    virtual void restoringFile(const QString& caption, const QString& name) = 0;
    // The dialog's "as SQL" box.
    virtual bool viewAsSql() const = 0;

    // Whether the viewer window is there.
    virtual bool hasViewer() const = 0;
    // The readable text of one archived line (decode_sql with the program's
    // time zone, units and device texts).
    virtual QString readableLine(const QString& line) = 0;
    // The viewer shown modally with `text` (stored lines when `asSql`, else
    // readable ones), emptied when it closes.
    virtual void view(const QString& text, bool asSql) = 0;

    // The map drawn again (the loaded track may have lost points).
    virtual void refreshMap() = 0;
    // The odometer's distance of the positions a cleanup removes.
    virtual ScratchDistance& scratchDistance() = 0;
};

}  // namespace corvane
