#pragma once
// What the database work asks of the options dialog's database page and of
// the windows around it: the name typed and the program databases listed,
// the archive tick, the page's progress panel (its buttons locked while it
// shows) and its text, the file dialogs, Apply and the restart of the
// program, the polling timers, and the progress of a copy or a restore.
// The program implements it over the options dialog; tests over plain
// values.
#include "data/job_progress.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace corvane {

// Where a job's progress shows besides the status bar.
enum class JobView {
    StatusBar,     // the status bar only (a planned copy)
    PageBarLabel,  // the page's progress bar and label too (a copy)
    PageLabel,     // the page's label too (a restore)
};

class DatabasePage {
public:
    virtual ~DatabasePage() = default;

    // Whether the options dialog exists; without it the page's methods
    // read empty values and show nothing.
    virtual bool exists() const = 0;
    // The database name typed or chosen (cbBase_name), as it stands.
    virtual QString baseName() const = 0;
    // The program databases of the list.
    virtual QStringList listedBases() const = 0;
    // Replaces the list; the name typed stays.
    virtual void setListedBases(const QStringList& bases) = 0;
    // No name chosen or typed any more.
    virtual void clearBaseName() = 0;
    // The copy goes into a zip archive (chArch).
    virtual bool zipWanted() const = 0;

    // The progress panel shown or hidden; while it shows, the page's buttons
    // cannot start another job. The work calls it through showPanelNow.
    virtual void showPanel(bool shown) = 0;
    // The panel's text; the work lets the events run after it.
    virtual void setPanelText(const QString& text) = 0;
    // The progress of a copy or a restore, for as long as it lives.
    virtual std::unique_ptr<JobProgress> progress(JobView view) = 0;

    // The file dialogs; empty when cancelled.
    virtual QString saveFileName(const QString& title, const QString& filter) = 0;
    virtual QString openFileName(const QString& title, const QString& filter) = 0;

    // The page's Apply (the database chosen becomes the program's).
    virtual void apply() = 0;
    // The program restarts after `text` is shown (nothing without the dialog).
    virtual void restart(const QString& text) = 0;
    // Nothing polls the working database any more.
    virtual void timersOff() = 0;
};

// The page's panel shown or hidden, then the events run, so that it is
// drawn and its buttons are locked before the work goes on.
void showPanelNow(DatabasePage& page, bool shown);

}  // namespace corvane
