/*
 * Runs one remote download from the main thread and holds its caller in a nested event wait until
 * the worker reports an outcome. load_from_server takes the choice from the dialog, makeJob copies
 * everything the worker thread needs, and runWorker starts the thread and waits. Meanwhile the
 * worker's signals, connected once in the constructor, pass what arrives on to the host.
 * Afterwards the counter is saved before the outcome sets the link lamp, shows its boxes and
 * triggers the refreshes. Because events run during the wait, running_ keeps a second download
 * from starting inside the first.
 */
#include "intake/download_driver.h"

#include "intake/remote_unreachable_text.h"
#include "intake/source_modes.h"
#include "intake/tracker_packet.h"
#include "platform/worker_call.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/message_balloon.h"
#include "shell/session.h"
#include "shell/settings.h"

#include <QElapsedTimer>
#include <QTimer>

namespace corvane {

namespace {
// The texts of the download and its sources.
constexpr int kFirstText = 867;
constexpr int kLastText = 936;
// The break flags are polled rather than signalled, so a click takes up to about this long to
// reach the worker.
constexpr int kBreakPollMs = 50;
// The counter reaches the settings table at most this often while a
// download runs (and once more when it ends).
constexpr int kCounterSaveMs = 1000;
}  // namespace

DownloadDriver::DownloadDriver(Settings& settings, Session& session, SourceState& state, LinkState& link,
                               MessageBalloon& balloon, DownloadHost& host, DownloadDialog& dialog,
                               QObject* parent)
    : QObject(parent), settings_(settings), session_(session), state_(state), link_(link), balloon_(balloon),
      host_(host), dialog_(dialog)
{
    // The worker object emits these signals on the main thread, so the slots may use the host and
    // the settings without locking.
    connect(&worker_, &DownloadWorker::status, this, [this](const QString& line, bool append) { log(line, append); });
    connect(&worker_, &DownloadWorker::progress, this,
            [this](int position, int maximum) { host_.progress(position, maximum); });
    connect(&worker_, &DownloadWorker::breakButton, this, [this](bool shown) { host_.breakButton(shown); });
    // The counter only moves over stored rows, so a saved counter that
    // lags only has a download after a crash read those rows again.
    saveLater_.setSingleShot(true);
    connect(&saveLater_, &QTimer::timeout, this, [this] { saveCounter(); });
    // The setting changes at once, only its save is held back. The first counter is saved
    // immediately because lastSave_ is not valid yet. If the last save was 300 ms ago, the timer
    // is started for the remaining 700 ms, and counters arriving until then just replace the value
    // that it will save.
    connect(&worker_, &DownloadWorker::counter, this, [this](qint64 id) {
        settings_.lastMessageId = id;
        counterUnsaved_ = true;
        const qint64 since = lastSave_.isValid() ? lastSave_.elapsed() : kCounterSaveMs;
        if (since >= kCounterSaveMs)
            saveCounter();
        else if (!saveLater_.isActive())
            saveLater_.start(int(kCounterSaveMs - since));
    });
    connect(&worker_, &DownloadWorker::objectsSynced, this,
            [this](const QVector<obj>& updated, const QVector<qint32>& inserted) {
                host_.objectsSynced(updated, inserted);
            });
    connect(&worker_, &DownloadWorker::objectRenamed, this,
            [this](qint32 oldId, qint32 newId) { host_.objectRenamed(oldId, newId); });
    // States are matched by object id, not by position, since the list may have changed after the
    // worker took its copy. An id no longer in the list is skipped.
    connect(&worker_, &DownloadWorker::liveStates, this, [this](const LiveUpdates& updates) {
        Objects& objects = host_.objects();
        for (const LiveUpdate& u : updates) {
            const int at = objects.ind_from_id_obj(u.idObj);
            if (at >= 0)
                applyLiveState(objects.allObjects[size_t(at)], u.state);
        }
    });
    // Checked again on delivery, although the job carries the same condition in messLogOn: the
    // window may have been closed since the download started.
    connect(&worker_, &DownloadWorker::messages, this, [this](const mess_auto_array& entries) {
        if (state_.messagesWindowDown || settings_.forceMessageLog)
            host_.addtotable(entries);
    });
    connect(&worker_, &DownloadWorker::failure, this, [this](const QString& text) { host_.errorLine(text); });
}

// Destroying worker_ stops a thread that still runs, and does so without letting events run.
DownloadDriver::~DownloadDriver() = default;

void DownloadDriver::saveCounter()
{
    // Stopped first, so that a direct call does not leave a delayed save pending. The flag is
    // cleared before save_params, so a counter arriving during the save would count as unsaved
    // again.
    saveLater_.stop();
    if (!counterUnsaved_)
        return;
    counterUnsaved_ = false;
    lastSave_.start();
    host_.save_params();
}

void DownloadDriver::log(const QString& line, bool append) const
{
    // Without a sink set through setLog, lines are dropped.
    if (log_)
        log_(line, append);
}

// Runs on the main thread before the worker starts. The thread gets the job by value, so later
// changes to settings, session or objects do not affect a running download.
DownloadJob DownloadDriver::makeJob(const DownloadChoice& choice, int objectPosition)
{
    DownloadJob job;
    job.mode = settings_.source();
    job.choice = choice;
    Objects& objects = host_.objects();
    // The dialog gives a position in allObjects, which means nothing to the remote side, so it is
    // turned into the object's id here. A position outside the list, such as -1 for no selection,
    // gives id 0.
    if (choice.kind == DownloadChoiceKind::NewForObject)
        job.choice.objectId = objects.valid(objectPosition) ? objects.allObjects[size_t(objectPosition)].obj.id_obj : 0;
    job.local = host_.localParams();
    job.remote = host_.remoteParams();
    job.serviceLogin = settings_.serviceLogin;
    job.servicePassword = settings_.servicePassword;
    job.remoteUserId = session_.remoteUserId;
    job.lastMessageId = settings_.lastMessageId;
    job.pageSize = downloadPageSize(job.mode, settings_.lowBandwidth, settings_.packetsPerRequest);
    job.userFilter = host_.userFilter();
    job.tzOffset = session_.tzOffset;
    job.seasonalTime = settings_.seasonalTime;
    job.localNow = Now();
    job.messLogOn = state_.messagesWindowDown || settings_.forceMessageLog;
    job.objects = objects.allObjects;
    for (int n = kFirstText; n <= kLastText; ++n)
        job.texts.insert(n, restr(n));
    job.texts.insert(4, restr(4));
    job.texts.insert(5, restr(5));
    job.remoteSilentText = Language::instance().windowText(QStringLiteral("Form1"), QLatin1String(kRemoteSilentKey),
                                                           QString::fromUtf8(kRemoteSilentText));
    job.fuel1 = host_.fuelCalc(1);
    job.fuel2 = host_.fuelCalc(2);
    job.autoTracking = session_.autoTracking;
    job.downloadRetry = state_.downloadRetry;
    job.service = ServiceConfig::from(settings_, session_);
    job.devicePassword = tracker_device_password(settings_.devicePassword);
    job.ignoreDevicePassword = settings_.ignoreDevicePassword;
    job.useCompression = settings_.useCompression;
    job.loadInactiveObjects = settings_.loadInactiveObjects;
    job.usePersonalAccount = settings_.usePersonalAccount;
    // The call also fills job.limitObjects through the pointer; the list restricts the download
    // only when that is set.
    job.userObjects = host_.userObjects(&job.limitObjects);
    for (int n : {1004, 1535})
        job.texts.insert(n, restr(n));
    return job;
}

// Blocks until the finished signal has delivered the outcome. If the worker cannot start or the
// program is ending, it returns a default outcome: 0 rows and no flag set, which makes
// load_from_server skip its closing steps.
DownloadOutcome DownloadDriver::runWorker(DownloadJob job)
{
    DownloadOutcome outcome;
    bool done = false;
    EventWait wait;
    QObject context;  // the connections end with this call
    connect(&worker_, &DownloadWorker::finished, &context, [&](const DownloadOutcome& o) {
        outcome = o;
        done = true;
        wait.wake();
    });
    // The break button (and the program's end) stop the download after
    // the page it is on.
    QTimer poll;
    poll.setInterval(kBreakPollMs);
    connect(&poll, &QTimer::timeout, &context, [this] {
        if (session_.breakRequested || session_.closing)
            worker_.requestBreak();
    });
    // Cleared before polling begins, or a break left over from an earlier download would stop this
    // one on the first poll.
    session_.breakRequested = false;
    session_.downloadBreak = false;
    if (NestedWaits::givingUp())
        return outcome;
    if (!worker_.start(std::move(job)))
        return outcome;
    poll.start();
    if (!wait.until([&done] { return done; })) {
        // The program is ending: the download stops after its page and ends
        // on its own; nothing here goes on with it.
        worker_.requestBreak();
        outcome = DownloadOutcome();
    }
    return outcome;
}

int DownloadDriver::load_from_server()
{
    if (running_)
        return 0;
    dialog_.disableExtras();
    // When tracking runs or on a retry the dialog is not shown, and the choice below is read from
    // the state it already has.
    if (!session_.autoTracking && !state_.downloadRetry && !dialog_.ask())
        return 0;
    int objectPosition = -1;
    const DownloadChoice choice = dialog_.choice(&objectPosition);
    host_.processEvents();
    host_.clearStatusLog();

    const SourceKind& source = sourceKind(settings_.source());
    const bool service = source.channel() == SourceChannel::Service;
    if (!service && source.channel() != SourceChannel::RemoteDatabase) {
        commonEnd();
        return 0;
    }
    if (service) {
        // Cleared before the ping, because a failed connect_remote2 sets the lamp again.
        link_.linkFailed = false;
        log(restr(source.serviceGeneration() == 1 ? 887 : 919));
        if (!host_.connect_remote2())
            return 0;
    }

    running_ = true;
    const DownloadOutcome outcome = runWorker(makeJob(choice, objectPosition));
    running_ = false;
    if (NestedWaits::givingUp()) {
        // The program is ending: nothing goes on with the download (the
        // end's own save takes the counter as it is).
        saveLater_.stop();
        return 0;
    }
    saveCounter();

    // A negative id means that no login took place, so the id known from before is kept for the
    // next job.
    if (outcome.remoteUserId >= 0)
        session_.remoteUserId = outcome.remoteUserId;
    // A failure wins over reachedEnd. When neither applies, as after a plain break, the lamp stays
    // as it was.
    if (outcome.remoteUnreachable || outcome.linkLost || outcome.linkFailed)
        link_.linkFailed = true;
    else if (outcome.reachedEnd)
        link_.linkFailed = false;
    if (outcome.synced)
        dialog_.syncDone();
    for (const DownloadBox& b : outcome.boxes)
        balloon_.ask(b.title, b.text, b.error ? BalloonKind::Error : BalloonKind::Warning, BalloonButtons::Ok);
    // A remote that could not be reached and gave no rows skips this step, while a complete run
    // with 0 rows still takes it.
    if (outcome.rows > 0 || outcome.reachedEnd || outcome.broken || outcome.linkLost || outcome.exchangeFailed)
        finish_loading(outcome.rows);
    if (outcome.reachedEnd)
        commonEnd();
    // A failed exchange hides the row count from the caller only: with 120 rows stored before the
    // failure, finish_loading gets 120 and the result is -1.
    return outcome.exchangeFailed ? -1 : outcome.rows;
}

void DownloadDriver::finish_loading(int rows)
{
    host_.progress(0, 0);
    host_.breakButton(false);
    if (!(session_.autoTracking && link_.linkFailed))
        host_.refresh_control_points(true);
    if (rows > 0) {
        host_.save_all_objects();
        host_.refresh_all_gps();
        host_.refresh_all();
    }
}

// Also called for sources without a remote channel, where no worker ran and finish_loading was not
// called, so it resets the status bar itself.
void DownloadDriver::commonEnd()
{
    host_.progress(0, 0);
    host_.breakButton(false);
    host_.refresh_bads();
}

}  // namespace corvane
