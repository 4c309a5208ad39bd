#pragma once
// Run-time state of one program session that is not a setting: who is logged
// in, the time-zone offset, and the busy/closing flags that timers and
// redraws test before doing any work. Read and written on the main thread.
#include <QString>
#include <QStringList>

namespace corvane {

struct Session {
    int curUserIndex = -1;      // index into the users list; 0 is the administrator
    double tzOffset = 0.0;      // UTC minus local time, in days
    bool formsCreated = false;  // every window exists
    bool startupPending = true; // the start-up sequence has not finished its pass
    bool busy = true;           // drawing and timer work return at once while set
    bool closing = false;       // shutdown has begun
    bool terminated = false;    // ended by a termination signal: nobody is there to answer a question
    bool noDatabase = false;    // the database is unusable; settings are not saved
    bool startAgain = false;    // the program ends for a restart and starts itself again
    QStringList commandLine;    // arguments 1..n of the first start
    // Work that a close request stopped before its end while it waited for
    // it (the archive run, a restore of archives): named in the close's
    // list of what was not saved.
    QStringList stoppedByClose;
    // The service account's user id in the remote database; -1 when not
    // known, and the data intake looks it up again at its next download.
    qint32 remoteUserId = -1;

    // -- main window frame --
    bool autoTracking = false;  // automatic tracking runs; the frame keeps some controls locked
    // Stop requests of the long operations, set together by the break button
    // of the status bar. A long operation clears them when it starts (see
    // LongOperation) and polls the one it honours between steps.
    bool breakRequested = false;
    bool downloadBreak = false;
    bool manualDownloadBreak = false;
    bool ctrlCalcBreak = false;
    // The processing box over the map's corner: shown while a long
    // operation other than the track selection runs, with its caption
    // ("Сохранение данных...", "Запись:n/N").
    bool processingShown = false;
    QString processingCaption;
    // A control-point run wrote alarms: the plan timer clears the flag and
    // reloads the alarm list on its next tick.
    bool ctrlEventsChanged = false;

    void requestBreak()
    {
        breakRequested = downloadBreak = manualDownloadBreak = ctrlCalcBreak = true;
    }
    void clearBreakFlags()
    {
        breakRequested = downloadBreak = manualDownloadBreak = ctrlCalcBreak = false;
    }
};

}  // namespace corvane
