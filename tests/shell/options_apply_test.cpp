// Apply of the options dialog: the ways it ends (stays open, restarts,
// accepts), that a refused Apply takes and saves nothing, and that the
// connection file is written only when Apply completes.
#include "shell/language.h"
#include "shell/message_balloon.h"
#include "shell/options_apply.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "shell/status_log.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/shell/qt_print.h"

namespace corvane {
namespace CORVANE_TU {

// Every part of Apply over plain function fields a test fills.
struct OptionsCalls {
    std::function<void()> save_params;
    std::function<void()> timers_off;
    std::function<void()> shutdown;
    std::function<bool(const ServerValues& server, QString* error)> testConnection;
    std::function<bool(const ServerValues& server, const QString& name)> createDatabase;
    std::function<void(int language)> setlanguage;
    std::function<void()> refresh_filters;
    std::function<void()> clear_image;
    std::function<void()> resetRemoteUserId;
    std::function<void(bool useAlarms)> alarmsSwitched;
    std::function<void(bool shown)> scrollBars;
    std::function<void(bool shown)> dopInfo;
    std::function<void(bool shown)> player;
};

// One object plays all four interfaces that Apply works through and passes each call on to the
// function field of the same name. Calls to different parts can thus be recorded in one list,
// which lets a test check their order across the parts.
class FakeOptionsParts : public OptionsShell, public OptionsMap, public OptionsProgram, public OptionsDatabase {
public:
    OptionsCalls calls;
    // Hands out four pointers to this one object, so it must outlive the OptionsApply that holds
    // them.
    OptionsApplyParts parts() { return OptionsApplyParts{this, this, this, this}; }

    void save_params() override { run(calls.save_params); }
    void timers_off() override { run(calls.timers_off); }
    void setlanguage(int language) override { run(calls.setlanguage, language); }
    void refresh_filters() override { run(calls.refresh_filters); }
    void clear_image() override { run(calls.clear_image); }
    void alarmsSwitched(bool on) override { run(calls.alarmsSwitched, on); }
    void player(bool shown) override { run(calls.player, shown); }
    void scrollBars(bool shown) override { run(calls.scrollBars, shown); }
    void dopInfo(bool shown) override { run(calls.dopInfo, shown); }
    void shutdown() override { run(calls.shutdown); }
    bool testConnection(const ServerValues& server, QString* error) override
    {
        // With no function set the server counts as answering, so the connection does not stop a
        // test that is about something else.
        return calls.testConnection ? calls.testConnection(server, error) : true;
    }
    bool createDatabase(const ServerValues& server, const QString& name) override
    {
        // With no function set the creation counts as failed, so a test must ask for a success
        // explicitly.
        return calls.createDatabase && calls.createDatabase(server, name);
    }
    void resetRemoteUserId() override { run(calls.resetRemoteUserId); }

private:
    // Calling an empty std::function throws, so a field that was not filled is passed over; the
    // fixture leaves scrollBars and dopInfo that way.
    template <class F, class... A>
    static void run(const F& fn, A... args)
    {
        if (fn)
            fn(args...);
    }
};


// Holds the objects Apply works on and records what it does to the outside: calls keeps the order
// of the calls, shown the message boxes, savedWithoutTable the session's state at each save. A
// test changes values, runs apply.apply and compares these records and the settings with what it
// expects.
class OptionsApplyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(logDir.isValid());
        statusLog.setLogFilePath(logDir.filePath(QStringLiteral("log.txt")));
        settings.dbName = QStringLiteral("corvane");
        settings.useEmbeddedServer = false;
        // Taken after the settings are fixed, so the dialog starts out equal to them and only the
        // fields a test changes count as changed.
        values = optionValuesFromSettings(settings);
        // answer is read when the box is shown, so a test can change it between two runs of apply.
        balloon.setTestHook([this](const BalloonMessage& m) {
            shown.push_back(m);
            return answer;
        });
        apply.parts = fake.parts();
        OptionsCalls& h = fake.calls;
        h.save_params = [this] {
            calls << QStringLiteral("save");
            // Noted during the save, because a look at the session after apply returns would not
            // show what the save itself saw.
            savedWithoutTable.push_back(session.noDatabase);
        };
        h.timers_off = [this] { calls << QStringLiteral("timers_off"); };
        h.shutdown = [this] { calls << QStringLiteral("shutdown"); };
        h.testConnection = [this](const ServerValues& server, QString* error) {
            calls << QStringLiteral("test ") + server.host;
            // The error text is written only for a failure, and only if the caller gave a place
            // for it.
            if (!serverAnswers && error)
                *error = QStringLiteral("Can't connect to server");
            return serverAnswers;
        };
        h.createDatabase = [this](const ServerValues&, const QString& name) {
            calls << QStringLiteral("create ") + name;
            return createWorks;
        };
        h.setlanguage = [this](int l) { calls << QStringLiteral("setlanguage %1").arg(l); };
        h.refresh_filters = [this] { calls << QStringLiteral("refresh_filters"); };
        h.clear_image = [this] { calls << QStringLiteral("clear_image"); };
        // Counted apart from calls, so the checks of the exact call order do not fix when or how
        // often it happens.
        h.resetRemoteUserId = [this] { ++remoteUserResets; };
        // The bool goes into the text as a number, hence entries such as "alarms 0" and "player
        // 1".
        h.alarmsSwitched = [this](bool on) { calls << QStringLiteral("alarms %1").arg(on); };
        h.player = [this](bool on) { calls << QStringLiteral("player %1").arg(on); };
    }

    void set(const char* control, const QVariant& value) { values.insert(QString::fromLatin1(control), value); }

    // Reads the settings back in the form of dialog values, so a single comparison covers all the
    // fields of the dialog.
    OptionValues snapshot() const { return optionValuesFromSettings(settings); }

    // The lines the apply wrote to the status log.
    QStringList logLines() const
    {
        QStringList out;
        for (int i = 0; i < statusLog.lineCount(); ++i)
            out << statusLog.line(i);
        return out;
    }

    Settings settings;
    Session session;
    MessageBalloon balloon;
    QTemporaryDir logDir;
    StatusLog statusLog;
    FakeOptionsParts fake;
    // Initialised from the objects above, so it must stay declared after them; members are built
    // in the order of declaration and destroyed in reverse.
    OptionsApply apply{settings, session, balloon, &statusLog};
    OptionValues values;
    // The databases the server is taken to have; a name outside this list leads to the offer to
    // create it.
    QStringList bases{QStringLiteral("corvane"), QStringLiteral("other")};
    std::vector<BalloonMessage> shown;
    std::vector<bool> savedWithoutTable;
    // Not to be confused with fake.calls, which holds the functions; this is the list those
    // functions write to.
    QStringList calls;
    // Ok is no valid answer to a Yes/No question and counts there as None, so a test that expects
    // such a question sets its own answer.
    int answer = MessageBalloon::Ok;
    bool serverAnswers = true;
    bool createWorks = true;
    int remoteUserResets = 0;
};

TEST_F(OptionsApplyTest, AProxyPortThatIsNoNumberTakesAndSavesNothing)
{
    const OptionValues before = snapshot();
    set("chAnimation", !settings.mapAnimation);  // a field before the bad one
    set("edOSM", QStringLiteral("http://changed/"));
    set("edProxyPort", QStringLiteral("x"));

    // One bad field refuses the whole apply: the animation switch and the map address set beside
    // it are not taken either, and no outside part is called.
    EXPECT_EQ(apply.apply(values, bases), ApplyOutcome::StayOpen);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(calls.isEmpty()) << calls.join(QLatin1Char(',')).toStdString();
    // The refusal is reported in three places: fieldErrors names the control, one Error box quotes
    // the typed text, and the log gets one line.
    ASSERT_EQ(apply.fieldErrors().size(), 1);
    EXPECT_EQ(apply.fieldErrors().first().control, QStringLiteral("edProxyPort"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, BalloonKind::Error);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("\"x\"")));
    EXPECT_EQ(logLines().size(), 1);
}

TEST_F(OptionsApplyTest, BadDatabaseNamesAreRefused)
{
    // A digit in front, a hyphen, a space, letters outside the Latin alphabet and an empty name
    // are refused; digits after a letter and a capital pass, as the last two checks show.
    const char* bad[] = {"1abc", "ab-c", "", "база", "a b", "9"};
    for (const char* name : bad) {
        // Emptied in each round so that the count is for this name alone. calls is not emptied, so
        // the check after the loop covers all six names.
        shown.clear();
        set("cbBase_name", QString::fromUtf8(name));
        EXPECT_EQ(apply.apply(values, bases), ApplyOutcome::StayOpen) << name;
        ASSERT_EQ(shown.size(), 1u) << name;
        EXPECT_EQ(shown[0].title, restr(kBadBaseNameTitle));
        EXPECT_EQ(shown[0].text, restr(kBadBaseNameText));
    }
    EXPECT_TRUE(calls.isEmpty()) << calls.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(settings.dbName, QStringLiteral("corvane"));
    EXPECT_TRUE(isValidDatabaseName(QStringLiteral("abc1")));
    EXPECT_TRUE(isValidDatabaseName(QStringLiteral("Corvane2")));
}

TEST_F(OptionsApplyTest, AChangedEmbeddedSwitchWritesOnlyTheConnectionFileAndRestarts)
{
    set("chEmbedMysql", true);
    set("chAnimation", !settings.mapAnimation);
    set("edProxyPort", QStringLiteral("x"));  // not looked at: nothing else is taken
    const bool animation = settings.mapAnimation;

    EXPECT_EQ(apply.apply(values, bases), ApplyOutcome::Restart);
    EXPECT_TRUE(settings.useEmbeddedServer);
    EXPECT_EQ(settings.mapAnimation, animation);
    // The save has to come before the shutdown, or the restarted program would come up with the
    // old connection values.
    EXPECT_EQ(calls, (QStringList{"save", "timers_off", "shutdown"}));
    // noDatabase must already be true while save_params runs; set any later, the save would not
    // see it.
    EXPECT_EQ(savedWithoutTable, std::vector<bool>{true});
    EXPECT_TRUE(session.closing);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QString::fromUtf8(kTitleAttention));
    EXPECT_EQ(shown[0].text, restr(kServerChangedText));
}

TEST_F(OptionsApplyTest, SwitchingToANetworkedServerKeepsTheValuesTypedBesideTheSwitch)
{
    // Changed after SetUp took the dialog values, so the false in the dialog now differs from the
    // settings and counts as a switch.
    settings.useEmbeddedServer = true;
    set("chEmbedMysql", false);
    set("edHost_Name", QStringLiteral("localhost"));
    set("edHost_Port", QStringLiteral("3307"));
    set("edHost_User", QStringLiteral("seat"));
    set("edHost_Password", QStringLiteral("pw"));
    set("cbBase_name", QStringLiteral("office"));

    EXPECT_EQ(apply.apply(values, bases), ApplyOutcome::Restart);
    EXPECT_FALSE(settings.useEmbeddedServer);
    EXPECT_EQ(settings.dbHost, QStringLiteral("localhost"));
    EXPECT_EQ(settings.dbPort, 3307);
    EXPECT_EQ(settings.dbUser, QStringLiteral("seat"));
    EXPECT_EQ(settings.dbPassword, QStringLiteral("pw"));
    EXPECT_EQ(settings.dbName, QStringLiteral("office"));
    // Host, port and database name all differ here, yet there is neither a connection test nor a
    // creation: a changed switch saves the typed values and restarts at once.
    EXPECT_EQ(calls, (QStringList{"save", "timers_off", "shutdown"}));
    // "localhost" with another port is reached over TCP, and the log says so.
    EXPECT_TRUE(logLines().join('\n').contains(QStringLiteral("TCP к 127.0.0.1"))) << logLines().join('\n').toStdString();
}

TEST_F(OptionsApplyTest, AnotherExistingDatabaseRestartsWithTheFirstUserOffered)
{
    settings.lastUser = QStringLiteral("3");
    set("cbBase_name", QStringLiteral("other"));
    set("chAnimation", !settings.mapAnimation);
    // Remembered before apply, as the setting itself could have changed by the time it is
    // compared.
    const bool animation = settings.mapAnimation;

    EXPECT_EQ(apply.apply(values, bases), ApplyOutcome::Restart);
    EXPECT_EQ(settings.dbName, QStringLiteral("other"));
    // The remembered user 3 belongs to the old database, so the choice goes back to 0 for the new
    // one.
    EXPECT_EQ(settings.lastUser, QStringLiteral("0"));
    // An apply that ends in a restart takes the connection values only; the animation change made
    // in the same dialog is dropped.
    EXPECT_EQ(settings.mapAnimation, animation);
    EXPECT_EQ(savedWithoutTable, std::vector<bool>{true});
    EXPECT_EQ(shown.back().text, restr(kBaseChangedText));
    EXPECT_TRUE(calls.contains(QStringLiteral("shutdown")));
}

TEST_F(OptionsApplyTest, AMissingDatabaseIsOfferedForCreation)
{
    set("cbBase_name", QStringLiteral("fresh"));
    set("edHost_Name", QStringLiteral("db.example"));

    // No: nothing written, not even the connection values.
    answer = MessageBalloon::No;
    // The name fresh is not in bases, so apply asks first. After a No even the new host is dropped
    // and the settings keep localhost.
    EXPECT_EQ(apply.apply(values, bases), ApplyOutcome::StayOpen);
    EXPECT_EQ(shown.back().text, restr(kCreateBaseText));
    EXPECT_EQ(shown.back().buttons, BalloonButtons::YesNo);
    EXPECT_FALSE(calls.contains(QStringLiteral("save")));
    EXPECT_EQ(settings.dbHost, QStringLiteral("localhost"));

    // Yes, but the creation fails: still nothing taken.
    answer = MessageBalloon::Yes;
    createWorks = false;
    calls.clear();
    EXPECT_EQ(apply.apply(values, bases), ApplyOutcome::StayOpen);
    // The typed server has to answer before the creation is tried on it, and a failed creation
    // ends the list with no save after it.
    EXPECT_EQ(calls, (QStringList{"test db.example", "create fresh"}));
    EXPECT_EQ(settings.dbName, QStringLiteral("corvane"));

    // Yes and created: the new database needs a restart.
    createWorks = true;
    calls.clear();
    EXPECT_EQ(apply.apply(values, bases), ApplyOutcome::Restart);
    EXPECT_EQ(settings.dbName, QStringLiteral("fresh"));
    EXPECT_EQ(settings.dbHost, QStringLiteral("db.example"));
    // The test comes first once more: the earlier attempts took nothing, so db.example still
    // differs from the settings and counts as a changed server.
    EXPECT_EQ(calls.first(), QStringLiteral("test db.example"));
}

TEST_F(OptionsApplyTest, AChangedServerMustAnswerBeforeItIsTaken)
{
    set("edHost_Name", QStringLiteral("nowhere.invalid"));
    set("edHost_Port", QStringLiteral("3307"));
    serverAnswers = false;
    EXPECT_EQ(apply.apply(values, bases), ApplyOutcome::StayOpen);
    // The typed host is what gets tested, and a failure ends apply there, with nothing saved.
    EXPECT_EQ(calls, QStringList{"test nowhere.invalid"});
    EXPECT_EQ(settings.dbHost, QStringLiteral("localhost"));
    EXPECT_EQ(settings.dbPort, 3306);
    EXPECT_EQ(shown.back().text, restr(kServerFailedText));
    // The box shows a general message, while the text that the connection test put into error goes
    // to the log.
    EXPECT_TRUE(logLines().contains(QStringLiteral("Can't connect to server")));

    // The same values once more: the refusal took nothing, so the server still counts as changed.
    // A new host and port alone end in Accepted, unlike a new database name, which needs a
    // restart.
    serverAnswers = true;
    EXPECT_EQ(apply.apply(values, bases), ApplyOutcome::Accepted);
    EXPECT_EQ(settings.dbHost, QStringLiteral("nowhere.invalid"));
    EXPECT_EQ(settings.dbPort, 3307);
}

TEST_F(OptionsApplyTest, AnUnchangedServerIsNotTested)
{
    EXPECT_EQ(apply.apply(values, bases), ApplyOutcome::Accepted);
    // An accepted apply makes other calls as well, so the list is searched for a test instead of
    // being expected empty.
    for (const QString& c : calls)
        EXPECT_FALSE(c.startsWith(QStringLiteral("test"))) << c.toStdString();
}

TEST_F(OptionsApplyTest, AcceptCopiesEverythingThenAppliesLanguageSavesAndRefreshes)
{
    set("chUseAlert", false);
    set("chPlayer", true);
    set("cbLanguage", 1);
    set("edPortTCP", QStringLiteral("not a port"));
    set("spTimeOut", 45);
    set("cbSourceData", 3);
    // Makes the false in the dialog a real change, which the "alarms 0" entry below reports.
    settings.useAlarms = true;

    EXPECT_EQ(apply.apply(values, bases), ApplyOutcome::Accepted);
    EXPECT_FALSE(settings.useAlarms);
    EXPECT_TRUE(settings.showPlayer);
    EXPECT_EQ(settings.language, 1);
    // Text that is no number gives 5051 here and apply goes on, whereas the same mistake in
    // edProxyPort refuses everything.
    EXPECT_EQ(settings.trackerTcpPort, 5051);
    EXPECT_EQ(settings.autoTrackPeriod, 45);
    EXPECT_EQ(settings.dataSource, 3);
    // The switched parts are told first, then the language is set, then comes the save; filters
    // and image follow last, when all the new values are in place.
    EXPECT_EQ(calls, (QStringList{"alarms 0", "player 1", "setlanguage 1", "save", "refresh_filters",
                                  "clear_image"}));
    // An ordinary save with noDatabase false, in contrast to the saves before a restart.
    EXPECT_EQ(savedWithoutTable, std::vector<bool>{false});
    EXPECT_GE(remoteUserResets, 1);
    // The port fell back to its default, but not silently.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, BalloonKind::Warning);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("not a port"))) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("5051")));
    // A value replaced by its default is listed in fallbacks and shown as a warning; it does not
    // keep the dialog open as a field error does.
    ASSERT_EQ(apply.fallbacks().size(), 1);
    EXPECT_EQ(apply.fallbacks()[0].control, "edPortTCP");
}

}  // namespace
}  // namespace corvane
