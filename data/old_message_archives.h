#pragma once
// The archives of old messages of the current database, in the folder
// archives/<dbName>/ of the data root: the cleanup at start-up, from the
// planner and from the options dialog (refresh_archives: the question, then
// the old messages moved out by OldDataArchiver), the dialog's list of the
// archive files, deleting, restoring (restoreArchive) and viewing them. The
// windows, the questions, the busy state and the progress are reached
// through OldMessageArchivesHost.
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

namespace corvane {

class DatabaseConnection;
class JobProgress;
struct ArchiveRestoreResult;
struct OldDataPlan;
struct OldDataProgress;
struct OldDataResult;
class Objects;
class OldMessageArchivesHost;
struct Session;
struct Settings;
class SqlRunner;

// "5 bytes", "2.93 KB", "1.91 MB": bytes up to 1024, then two decimals.
QString archiveSizeText(qint64 bytes);

// The archive list's rows (name, creation time "dd.MM.yyyy HH:mm:ss",
// size text) of the files in `folder`, sorted by `column` (0 name,
// case-sensitive; 1 creation time; 2 size), smallest first; equal keys keep
// the folder's order.
QVector<QStringList> archiveListRows(const QString& folder, int column);

class OldMessageArchives {
public:
    OldMessageArchives(OldMessageArchivesHost& host, const Settings& settings, Session& session,
                       DatabaseConnection& connection, SqlRunner& runner, Objects& objects);

    // archives/<dbName>/ in the data root.
    QString archiveFolder() const;

    // The messages moved out (0: nothing old, declined, switched off, failed).
    qint32 refresh_archives();
    // The planner's cleanup: false with *error (the failed passes) when the
    // run failed.
    bool runCleanup(QString* error);
    void refresh_olds();
    void btArchOldClick();
    void btDeleteOldClick();
    void btRestoreOldClick();
    void btViewClick();

private:
    void failed(const QString& text, const QStringList& details);
    // The cleanup's passes run by a worker, its steps told on this thread.
    OldDataResult runOnWorker(const OldDataPlan& plan, const OldDataProgress& steps);
    // One archive put back by a worker, its steps shown on `progress`.
    ArchiveRestoreResult restoreOnWorker(const QString& path, JobProgress& progress);
    // The ticked archives put back; the files tried and the problems met.
    // False when a close stopped it before every file was loaded.
    bool restoreTicked(const QStringList& names, qint64* stored, qint64* present, bool* shared,
                       QStringList* problems);

    OldMessageArchivesHost& host_;
    const Settings& settings_;
    Session& session_;
    DatabaseConnection& connection_;
    SqlRunner& runner_;
    Objects& objects_;
    QStringList lastErrors_;
    bool running_ = false;
};

}  // namespace corvane
