/*
 * Gives tests two ways into a StartupSequence. FakeStartup takes over all the parts at once and
 * forwards each call to a field in `calls`, with a fixed or system answer when the field is empty.
 * FrameOverride swaps only the frame part, keeps a pointer to the one it found there, and puts it
 * back when destroyed. Used together, attach() comes first and the override second, since attach()
 * overwrites the whole set of parts. The sequence stores plain addresses, so both helpers must
 * live as long as they are in place.
 */
#pragma once
// A start-up sequence's parts for tests: every step a plain function field
// (StartupCalls) that a test fills or leaves empty; an empty step does
// nothing and a check answers like a machine with nothing to report. Lives
// in the tests only: the program's own parts are typed interfaces.
#include "shell/startup_parts.h"
#include "shell/startup_sequence.h"

#include <functional>

namespace corvane::test {

// The signatures match the methods of the same names, except refresh_archives, whose field returns
// nothing while the method returns a number. The order of the fields means nothing: the sequence
// decides when a step runs.
struct StartupCalls {
    std::function<int()> runningCopies;
    std::function<bool(QString*)> lockDataRoot;
    std::function<QTimeZone()> timeZone;
    std::function<QDateTime()> now;
    std::function<void()> processEvents;
    std::function<void()> disconnect_base;
    std::function<void()> load_params;
    std::function<bool()> isConnected;
    std::function<void()> upgrade_base;
    std::function<void()> restructure_base;
    std::function<bool()> openTables;
    std::function<void()> repair_tables;
    std::function<void(const QString&, double, const QString&)> acknowledgeAlarms;
    std::function<void()> refresh_all_objects;
    std::function<QVector<qint32>()> objectIds;
    std::function<void()> refresh_bads;
    std::function<void()> offerNewDatabaseContents;
    std::function<void()> shutdown;
    std::function<void()> resetPickers;
    std::function<void(bool)> showMainWindow;
    std::function<void(const QString&)> setTimeZoneText;
    std::function<void(DataSource)> showDataSourceControls;
    std::function<void(int)> setlanguage;
    std::function<LoginAnswer(int)> showLogin;
    std::function<bool(bool, bool, QString*, QString*)> serviceLogin;
    std::function<void()> restoreMapView;
    std::function<void()> restoreControls;
    std::function<void()> restoreWindow;
    std::function<void()> restoreShifts;
    std::function<void()> restoreAllVehicles;
    std::function<void()> restoreBookmarkBoxes;
    std::function<void()> refresh_layers;
    std::function<void()> refresh_color_primitives;
    std::function<void()> resetBusyBox;
    std::function<void()> resetLamps;
    std::function<void()> startTimers;
    std::function<void()> clearStatusBoardBusy;
    std::function<void()> refresh_objects;
    std::function<void(int)> selection_object;
    std::function<void()> resetViewJump;
    std::function<void()> resetArchiveDate;
    std::function<void()> refresh_olds;
    std::function<void()> refresh_archives;
    std::function<void()> refresh_user_color_alpha;
    std::function<void(int)> checking_updates;
    std::function<void()> clearScheduledTaskState;
    std::function<void()> startCalendar;
};

// Keeps no state between calls: a step that ran does not change what a later check answers. A test
// that needs such a link makes it in its own fields, for example with a variable that two lambdas
// share.
class FakeStartup : public StartupProgram,
                    public StartupFrame,
                    public StartupMap,
                    public StartupMonitor,
                    public StartupObjects,
                    public StartupUpdates,
                    public StartupPlanner,
                    public StartupArchives,
                    public StartupShifts,
                    public StartupBookmarks,
                    public StartupRasters {
public:
    StartupCalls calls;

    // Every part of the sequence is this fake.
    StartupParts parts()
    {
        // One pointer for each of the eleven bases. A further part needs both a base class above
        // and an entry here.
        return StartupParts{this, this, this, this, this, this, this, this, this, this, this};
    }
    void attach(StartupSequence& seq) { seq.parts() = parts(); }

    int runningCopies() override
    {
        // The count is 1 without a field, not 0, so a test of several copies returns 2 or more.
        return calls.runningCopies ? calls.runningCopies() : 1;
    }
    bool lockDataRoot(QString* why) override
    {
        // The default grants the lock without touching the disk and leaves `why` as it was. A test
        // of a refusal returns false and writes the reason through the pointer itself.
        return calls.lockDataRoot ? calls.lockDataRoot(why) : true;
    }
    QTimeZone timeZone() override
    {
        // The machine's own zone, so a test that compares local times sets a fixed one.
        return calls.timeZone ? calls.timeZone() : QTimeZone::systemTimeZone();
    }
    QDateTime now() override
    {
        // The real clock, which moves on between two calls; a test that checks dates returns a
        // fixed moment.
        return calls.now ? calls.now() : QDateTime::currentDateTime();
    }
    void processEvents() override
    {
        if (calls.processEvents)
            calls.processEvents();
    }
    void disconnect_base() override
    {
        if (calls.disconnect_base)
            calls.disconnect_base();
    }
    void load_params() override
    {
        if (calls.load_params)
            calls.load_params();
    }
    bool isConnected() override
    {
        // Stays false even after load_params or upgrade_base has run, so a test that needs a
        // connection has to answer true itself.
        return calls.isConnected ? calls.isConnected() : false;
    }
    void upgrade_base() override
    {
        if (calls.upgrade_base)
            calls.upgrade_base();
    }
    void restructure_base() override
    {
        if (calls.restructure_base)
            calls.restructure_base();
    }
    bool openTables() override
    {
        // Independent of isConnected: with both fields empty the tables open although the
        // connection check says no.
        return calls.openTables ? calls.openTables() : true;
    }
    void repair_tables() override
    {
        if (calls.repair_tables)
            calls.repair_tables();
    }
    void acknowledgeAlarms(const QString& table, double stamp, const QString& login) override
    {
        if (calls.acknowledgeAlarms)
            calls.acknowledgeAlarms(table, stamp, login);
    }
    void refresh_all_objects() override
    {
        if (calls.refresh_all_objects)
            calls.refresh_all_objects();
    }
    QVector<qint32> objectIds() override
    {
        return calls.objectIds ? calls.objectIds() : QVector<qint32>();
    }
    void offerNewDatabaseContents() override
    {
        if (calls.offerNewDatabaseContents)
            calls.offerNewDatabaseContents();
    }
    void refresh_bads() override
    {
        if (calls.refresh_bads)
            calls.refresh_bads();
    }
    void shutdown() override
    {
        // Comes back to its caller like the other steps and does not end the process, so a test
        // can see what still runs afterwards.
        if (calls.shutdown)
            calls.shutdown();
    }
    void resetPickers() override
    {
        if (calls.resetPickers)
            calls.resetPickers();
    }
    void showMainWindow(bool visible) override
    {
        if (calls.showMainWindow)
            calls.showMainWindow(visible);
    }
    void setTimeZoneText(const QString& text) override
    {
        if (calls.setTimeZoneText)
            calls.setTimeZoneText(text);
    }
    void showDataSourceControls(DataSource dataSource) override
    {
        if (calls.showDataSourceControls)
            calls.showDataSourceControls(dataSource);
    }
    void setlanguage(int language) override
    {
        if (calls.setlanguage)
            calls.setlanguage(language);
    }
    LoginAnswer showLogin(int preselected) override
    {
        // No dialog and no waiting: the answer comes at once with the type's default values,
        // whatever `preselected` is.
        return calls.showLogin ? calls.showLogin(preselected) : LoginAnswer{};
    }
    bool serviceLogin(bool showDemo, bool showCab, QString* login, QString* password) override
    {
        // The default refuses and writes neither string. A test that accepts the login fills
        // `login` and `password` through the pointers before it returns true.
        return calls.serviceLogin ? calls.serviceLogin(showDemo, showCab, login, password) : false;
    }
    void restoreMapView() override
    {
        if (calls.restoreMapView)
            calls.restoreMapView();
    }
    void restoreControls() override
    {
        if (calls.restoreControls)
            calls.restoreControls();
    }
    void restoreWindow() override
    {
        if (calls.restoreWindow)
            calls.restoreWindow();
    }
    void restoreShifts() override
    {
        if (calls.restoreShifts)
            calls.restoreShifts();
    }
    void restoreAllVehicles() override
    {
        if (calls.restoreAllVehicles)
            calls.restoreAllVehicles();
    }
    void restoreBookmarkBoxes() override
    {
        if (calls.restoreBookmarkBoxes)
            calls.restoreBookmarkBoxes();
    }
    void refresh_layers() override
    {
        if (calls.refresh_layers)
            calls.refresh_layers();
    }
    void refresh_color_primitives() override
    {
        if (calls.refresh_color_primitives)
            calls.refresh_color_primitives();
    }
    void resetBusyBox() override
    {
        if (calls.resetBusyBox)
            calls.resetBusyBox();
    }
    void resetLamps() override
    {
        if (calls.resetLamps)
            calls.resetLamps();
    }
    void startTimers() override
    {
        if (calls.startTimers)
            calls.startTimers();
    }
    void clearStatusBoardBusy() override
    {
        if (calls.clearStatusBoardBusy)
            calls.clearStatusBoardBusy();
    }
    void refresh_objects() override
    {
        if (calls.refresh_objects)
            calls.refresh_objects();
    }
    void selection_object(int position) override
    {
        if (calls.selection_object)
            calls.selection_object(position);
    }
    void resetViewJump() override
    {
        if (calls.resetViewJump)
            calls.resetViewJump();
    }
    void resetArchiveDate() override
    {
        if (calls.resetArchiveDate)
            calls.resetArchiveDate();
    }
    void refresh_olds() override
    {
        if (calls.refresh_olds)
            calls.refresh_olds();
    }
    qint32 refresh_archives() override
    {
        if (calls.refresh_archives)
            calls.refresh_archives();
        // The result is 0 whatever the field does; the field only shows that the call was made.
        return 0;
    }
    void refresh_user_color_alpha() override
    {
        if (calls.refresh_user_color_alpha)
            calls.refresh_user_color_alpha();
    }
    void checking_updates(int manual) override
    {
        if (calls.checking_updates)
            calls.checking_updates(manual);
    }
    void clearScheduledTaskState() override
    {
        if (calls.clearScheduledTaskState)
            calls.clearScheduledTaskState();
    }
    void startCalendar() override
    {
        if (calls.startCalendar)
            calls.startCalendar();
    }
};

// The program's own frame part with some steps answered by the test: a
// step whose field is set runs it, the others go to the program's part.
// Takes the frame's place in `seq` for its lifetime.
class FrameOverride : public StartupFrame {
public:
    // inner_ is read before the body puts this object in its place, otherwise the override would
    // forward to itself. The sequence must already have a frame, because the forwarding methods
    // use inner_ without a null check. Overrides can be stacked: a second one finds the first as
    // its inner part and forwards to it.
    explicit FrameOverride(StartupSequence& seq) : seq_(seq), inner_(seq.parts().frame)
    {
        seq.parts().frame = this;
    }
    ~FrameOverride() override
    {
        // Restores the old frame only while this object is still the current one; a frame set
        // later, by attach() for example, stays. Stacked overrides have to be destroyed in reverse
        // order, since the later one points at the earlier.
        if (seq_.parts().frame == this)
            seq_.parts().frame = inner_;
    }
    // The sequence holds this object's address, so a copy would not be in place and could not take
    // over the restoring.
    FrameOverride(const FrameOverride&) = delete;
    FrameOverride& operator=(const FrameOverride&) = delete;

    // For a field that wants to watch a step and still run it: onShowDataSourceControls can note
    // the call and then go on to inner()->showDataSourceControls(). Going through the sequence's
    // frame instead would land in the same field again, without end.
    StartupFrame* inner() const { return inner_; }

    std::function<void(DataSource dataSource)> onShowDataSourceControls;
    std::function<bool(bool showDemo, bool showCab, QString* login, QString* password)> onServiceLogin;

    // Steps without a field go straight through and can't be changed by a test.
    void resetPickers() override { inner_->resetPickers(); }
    void showMainWindow(bool visible) override { inner_->showMainWindow(visible); }
    void setTimeZoneText(const QString& text) override { inner_->setTimeZoneText(text); }
    void showDataSourceControls(DataSource dataSource) override
    {
        if (onShowDataSourceControls)
            onShowDataSourceControls(dataSource);
        else
            inner_->showDataSourceControls(dataSource);
    }
    void setlanguage(int language) override { inner_->setlanguage(language); }
    // The login dialog's answer, as a user gives it (after a while, say).
    std::function<LoginAnswer(int preselected)> onShowLogin;

    LoginAnswer showLogin(int preselected) override
    {
        // A set field replaces the inner dialog completely, so nothing waits for a user.
        return onShowLogin ? onShowLogin(preselected) : inner_->showLogin(preselected);
    }
    bool serviceLogin(bool showDemo, bool showCab, QString* login, QString* password) override
    {
        // The field's answer is final: when it returns false the inner part is not asked as a
        // second choice.
        return onServiceLogin ? onServiceLogin(showDemo, showCab, login, password)
                              : inner_->serviceLogin(showDemo, showCab, login, password);
    }

private:
    // Used again in the destructor, so the sequence must outlive the override.
    StartupSequence& seq_;
    // Not owned: it is only borrowed and handed back.
    StartupFrame* inner_;
};

}  // namespace corvane::test
