// The real program on a virtual X server: started on a fresh data root with
// the administrator's switches, its main window is closed the way a window
// manager closes it (WM_DELETE_WINDOW) and the confirmation is answered with
// Enter. The process must then end by itself, leave no private database
// server of its data root behind, and a server started again on that data
// finds every table sound without a repair. A second copy, on the same
// data root or on another, shows its box and nothing else, and starts
// nothing.
//
// The X side speaks to the server through libxcb, loaded at run time so the
// test program needs no X library of its own; without Xvfb, libxcb or the
// corvane executable beside the test program the test is skipped.
#include "data/schema.h"
#include "app/program.h"
#include "platform/private_db_server.h"
#include "platform/process_list.h"
#include "shell/cp1251.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>
#include <gtest/gtest.h>

#include "tests/support/test_caps.h"
#include "tests/support/virtual_display.h"

#include <xcb/xcb.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

namespace corvane {
namespace CORVANE_TU {

// Keycodes of the server's default keyboard map.
constexpr xcb_keycode_t kKeyReturn = 36;
constexpr xcb_keycode_t kKeyEscape = 9;

// The handful of libxcb calls the test makes, resolved with dlsym.
class XClient {
public:
    explicit XClient(const QString& display)
    {
        lib_ = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!lib_)
            return;
        bool ok = true;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib_, name));
            ok = ok && fn != nullptr;
        };
        get(connect_, "xcb_connect");
        get(hasError_, "xcb_connection_has_error");
        get(disconnect_, "xcb_disconnect");
        get(getSetup_, "xcb_get_setup");
        get(roots_, "xcb_setup_roots_iterator");
        get(queryTree_, "xcb_query_tree");
        get(queryTreeReply_, "xcb_query_tree_reply");
        get(children_, "xcb_query_tree_children");
        get(childrenLength_, "xcb_query_tree_children_length");
        get(attributes_, "xcb_get_window_attributes");
        get(attributesReply_, "xcb_get_window_attributes_reply");
        get(geometry_, "xcb_get_geometry");
        get(geometryReply_, "xcb_get_geometry_reply");
        get(internAtom_, "xcb_intern_atom");
        get(internAtomReply_, "xcb_intern_atom_reply");
        get(getProperty_, "xcb_get_property");
        get(getPropertyReply_, "xcb_get_property_reply");
        get(propertyValue_, "xcb_get_property_value");
        get(propertyLength_, "xcb_get_property_value_length");
        get(sendEvent_, "xcb_send_event");
        get(setInputFocus_, "xcb_set_input_focus");
        get(flush_, "xcb_flush");
        if (!ok)
            return;
        const QByteArray name = display.toLatin1();
        conn_ = connect_(name.constData(), nullptr);
        if (hasError_(conn_)) {
            disconnect_(conn_);
            conn_ = nullptr;
            return;
        }
        root_ = roots_(getSetup_(conn_)).data->root;
        wmProtocols_ = atom("WM_PROTOCOLS");
        wmDelete_ = atom("WM_DELETE_WINDOW");
        netWmName_ = atom("_NET_WM_NAME");
        netWmPid_ = atom("_NET_WM_PID");
        netWmState_ = atom("_NET_WM_STATE");
        modal_ = atom("_NET_WM_STATE_MODAL");
        utf8_ = atom("UTF8_STRING");
    }
    ~XClient()
    {
        if (conn_)
            disconnect_(conn_);
        if (lib_)
            dlclose(lib_);
    }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool isOpen() const { return conn_ != nullptr; }

    struct Shown {
        QString title;
        int area = 0;
        bool modal = false;  // an application-modal dialog
        qint64 pid = 0;      // the process that made it
    };

    // The mapped top-level windows with their titles and sizes.
    QMap<xcb_window_t, Shown> shownWindows()
    {
        QMap<xcb_window_t, Shown> out;
        auto* tree = queryTreeReply_(conn_, queryTree_(conn_, root_), nullptr);
        if (!tree)
            return out;
        const xcb_window_t* kids = children_(tree);
        const int n = childrenLength_(tree);
        for (int i = 0; i < n; ++i) {
            auto* attr = attributesReply_(conn_, attributes_(conn_, kids[i]), nullptr);
            const bool viewable = attr && attr->map_state == XCB_MAP_STATE_VIEWABLE
                                  && attr->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
            std::free(attr);
            if (!viewable)
                continue;
            auto* geo = geometryReply_(conn_, geometry_(conn_, kids[i]), nullptr);
            out.insert(kids[i], {title(kids[i]), geo ? int(geo->width) * int(geo->height) : 0,
                                 isModal(kids[i]), pid(kids[i])});
            std::free(geo);
        }
        std::free(tree);
        return out;
    }

    // What a window manager sends when the user closes a window.
    void requestClose(xcb_window_t w)
    {
        xcb_client_message_event_t ev;
        std::memset(&ev, 0, sizeof ev);
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = wmProtocols_;
        ev.data.data32[0] = wmDelete_;
        ev.data.data32[1] = XCB_CURRENT_TIME;
        sendEvent_(conn_, 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
        flush_(conn_);
    }

    // Gives the window the keyboard and presses and releases one key in it.
    void pressKey(xcb_window_t w, xcb_keycode_t key)
    {
        setInputFocus_(conn_, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
        flush_(conn_);
        QThread::msleep(100);
        for (uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t ev;
            std::memset(&ev, 0, sizeof ev);
            ev.response_type = type;
            ev.detail = key;
            ev.time = XCB_CURRENT_TIME;
            ev.root = root_;
            ev.event = w;
            ev.child = XCB_NONE;
            ev.event_x = 10;
            ev.event_y = 10;
            ev.same_screen = 1;
            const uint32_t mask =
                type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
            sendEvent_(conn_, 1, w, mask, reinterpret_cast<const char*>(&ev));
        }
        flush_(conn_);
    }

private:
    xcb_atom_t atom(const char* name)
    {
        auto* r = internAtomReply_(conn_, internAtom_(conn_, 0, uint16_t(std::strlen(name)), name),
                                   nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }

    bool isModal(xcb_window_t w)
    {
        auto* r = getPropertyReply_(
            conn_, getProperty_(conn_, 0, w, netWmState_, XCB_ATOM_ATOM, 0, 32), nullptr);
        bool modal = false;
        if (r && r->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(propertyValue_(r));
            for (int i = 0; i < propertyLength_(r) / 4; ++i)
                modal = modal || atoms[i] == modal_;
        }
        std::free(r);
        return modal;
    }

    qint64 pid(xcb_window_t w)
    {
        auto* r = getPropertyReply_(conn_, getProperty_(conn_, 0, w, netWmPid_, XCB_ATOM_CARDINAL, 0, 1),
                                    nullptr);
        qint64 pid = 0;
        if (r && r->format == 32 && propertyLength_(r) == 4)
            pid = *static_cast<const uint32_t*>(propertyValue_(r));
        std::free(r);
        return pid;
    }

    QString title(xcb_window_t w)
    {
        for (const auto& [prop, type] : {std::pair{netWmName_, utf8_},
                                         std::pair{xcb_atom_t(XCB_ATOM_WM_NAME),
                                                   xcb_atom_t(XCB_ATOM_STRING)}}) {
            auto* r = getPropertyReply_(conn_, getProperty_(conn_, 0, w, prop, type, 0, 256),
                                        nullptr);
            QString text;
            if (r && propertyLength_(r) > 0)
                text = QString::fromUtf8(static_cast<const char*>(propertyValue_(r)),
                                         propertyLength_(r));
            std::free(r);
            if (!text.isEmpty())
                return text;
        }
        return QString();
    }

    void* lib_ = nullptr;
    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t wmProtocols_ = 0, wmDelete_ = 0, netWmName_ = 0, utf8_ = 0, netWmState_ = 0,
               modal_ = 0, netWmPid_ = 0;

    decltype(&xcb_connect) connect_ = nullptr;
    decltype(&xcb_connection_has_error) hasError_ = nullptr;
    decltype(&xcb_disconnect) disconnect_ = nullptr;
    decltype(&xcb_get_setup) getSetup_ = nullptr;
    decltype(&xcb_setup_roots_iterator) roots_ = nullptr;
    decltype(&xcb_query_tree) queryTree_ = nullptr;
    decltype(&xcb_query_tree_reply) queryTreeReply_ = nullptr;
    decltype(&xcb_query_tree_children) children_ = nullptr;
    decltype(&xcb_query_tree_children_length) childrenLength_ = nullptr;
    decltype(&xcb_get_window_attributes) attributes_ = nullptr;
    decltype(&xcb_get_window_attributes_reply) attributesReply_ = nullptr;
    decltype(&xcb_get_geometry) geometry_ = nullptr;
    decltype(&xcb_get_geometry_reply) geometryReply_ = nullptr;
    decltype(&xcb_intern_atom) internAtom_ = nullptr;
    decltype(&xcb_intern_atom_reply) internAtomReply_ = nullptr;
    decltype(&xcb_get_property) getProperty_ = nullptr;
    decltype(&xcb_get_property_reply) getPropertyReply_ = nullptr;
    decltype(&xcb_get_property_value) propertyValue_ = nullptr;
    decltype(&xcb_get_property_value_length) propertyLength_ = nullptr;
    decltype(&xcb_send_event) sendEvent_ = nullptr;
    decltype(&xcb_set_input_focus) setInputFocus_ = nullptr;
    decltype(&xcb_flush) flush_ = nullptr;
};

QString corvaneExecutable()
{
    // <build>/tests/test_app beside <build>/app/corvane.
    const QString path = QDir(QCoreApplication::applicationDirPath())
                             .absoluteFilePath(QStringLiteral("../app/corvane"));
    return QFileInfo(path).isExecutable() ? QFileInfo(path).canonicalFilePath() : QString();
}

// Processes (other than this one) whose arguments name `home` as a whole.
QList<qint64> programsOn(const QString& home)
{
    QList<qint64> out;
    const ProcessList list;
    for (const ProcessInfo& p : list.processes()) {
        if (p.pid != QCoreApplication::applicationPid() && p.arguments.contains(home))
            out << p.pid;
    }
    return out;
}

struct RunResult {
    bool started = false;
    bool closeSent = false;
    bool confirmed = false;
    bool ended = false;
    int exitCode = -1;
    QStringList dialogs;  // titles of the other windows answered with Enter
    QString output;
    QString failure;  // why the program could not be started
};

// Runs the program on `home` until its main window has been shown and has
// stayed alone for a while, closes it and confirms, and waits for the end.
RunResult runAndClose(const QString& exe, const QString& display, const QString& home)
{
    RunResult r;
    XClient x(display);
    if (!x.isOpen()) {
        r.failure = QStringLiteral("no connection to the X server ") + display;
        return r;
    }
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("CORVANE_HOME"));
    proc.setProcessEnvironment(env);
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.start(exe, {QStringLiteral("--home"), home, QStringLiteral("-uАдминистратор"),
                     QStringLiteral("-p")});
    r.started = proc.waitForStarted(testCapMs(kHangCapMs));
    if (!r.started) {
        r.failure = proc.errorString();
        return r;
    }

    const QString confirmTitle = QStringLiteral("Вы уверены?");
    QMap<xcb_window_t, qint64> answeredAt;
    QElapsedTimer total, alone;
    total.start();
    bool mainAlone = false;
    while (total.elapsed() < testCapMs(180000) && proc.state() == QProcess::Running) {
        proc.waitForFinished(200);
        const QMap<xcb_window_t, XClient::Shown> shown = x.shownWindows();
        // The main window is the largest window (980 x 700 at least); every
        // other one is a dialog, the splash or the confirmation.
        xcb_window_t mainWindow = 0;
        int largest = 0;
        for (auto it = shown.begin(); it != shown.end(); ++it) {
            if (it.value().area > largest && !it.value().modal) {
                largest = it.value().area;
                mainWindow = it.key();
            }
        }
        if (largest < 900 * 600)
            mainWindow = 0;
        bool others = false;
        for (auto it = shown.begin(); it != shown.end(); ++it) {
            if (it.key() == mainWindow || !it.value().modal)
                continue;  // the main window, the splash, floating panels
            others = true;
            const QString title = it.value().title;
            // A dialog of the start-up is cancelled with Escape (a message
            // balloon takes it as OK); the confirmation of the close gets
            // Enter, its default button "Да". Pressed again if the window is
            // still there after 2 s.
            if (answeredAt.contains(it.key()) && total.elapsed() - answeredAt[it.key()] < 2000)
                continue;
            const bool confirmation = title.startsWith(confirmTitle);
            if (r.closeSent != confirmation)
                continue;
            answeredAt[it.key()] = total.elapsed();
            r.dialogs << title;
            r.confirmed = r.confirmed || confirmation;
            x.pressKey(it.key(), confirmation ? kKeyReturn : kKeyEscape);
        }
        if (r.closeSent)
            continue;
        if (mainWindow && !others) {
            if (!mainAlone) {
                mainAlone = true;
                alone.start();
            } else if (alone.elapsed() > 3000) {
                x.requestClose(mainWindow);
                r.closeSent = true;
            }
        } else {
            mainAlone = false;
        }
    }
    r.ended = proc.state() == QProcess::NotRunning || proc.waitForFinished(testCapMs(kHangCapMs));
    if (!r.ended) {
        proc.kill();
        proc.waitForFinished(5000);
    } else {
        r.exitCode = proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
    }
    r.output = QString::fromLocal8Bit(proc.readAll());
    return r;
}

TEST(CloseUnderX, ClosingTheMainWindowEndsTheProcessAndStopsTheServerCleanly)
{
    const QString exe = corvaneExecutable();
    if (exe.isEmpty())
        GTEST_SKIP() << "no corvane executable beside the test program";
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "no Xvfb";
    test::VirtualDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "Xvfb did not start";
    if (!XClient(display.name()).isOpen())
        GTEST_SKIP() << "libxcb not available";

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString root = QFileInfo(home.path()).canonicalFilePath();
    // Started under a name of its own: the single-instance test counts
    // this user's programs by name, and other runs of the program by the
    // same user may be going on; the data root's lock alone guards this one.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString linked = bin.filePath(QStringLiteral("corvane-under-x"));
    ASSERT_TRUE(QFile::link(exe, linked));
    const QString dataDir = root + QStringLiteral("/mysql/data");
    // Whatever fails, no server of this data root outlives the test.
    struct ServerGuard {
        QString dir;
        ~ServerGuard()
        {
            PrivateDbServer s(dir);
            if (!s.serverPids().isEmpty())
                s.stop();
        }
    } guard{dataDir};

    // Twice: the first run makes the database, the second opens it again.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const RunResult r = runAndClose(linked, display.name(), root);
        ASSERT_TRUE(r.started) << r.failure.toStdString();
        const QString log = [&] {
            QFile f(root + QStringLiteral("/log.txt"));
            return f.open(QIODevice::ReadOnly) ? fromCp1251(f.readAll()) : QString();
        }();
        EXPECT_TRUE(r.closeSent) << "the main window never stood alone; windows answered: "
                                 << r.dialogs.join(QStringLiteral(" | ")).toStdString() << "\n"
                                 << r.output.toStdString() << "\n" << log.toStdString();
        EXPECT_TRUE(r.confirmed) << r.dialogs.join(QStringLiteral(" | ")).toStdString();
        ASSERT_TRUE(r.ended) << "the process did not end by itself\n" << r.output.toStdString();
        EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
        EXPECT_TRUE(programsOn(root).isEmpty());
        const PrivateDbServer server(dataDir);
        EXPECT_TRUE(server.serverPids().isEmpty()) << "a private server of the data root is left";
        EXPECT_FALSE(server.isAnswering());
        EXPECT_FALSE(log.contains(QStringLiteral("ремонт"), Qt::CaseInsensitive)) << log.toStdString();
    }

    // The server started once more on the data root: every table sound, and
    // the server's log tells of no crash or recovery.
    PrivateDbServer server(dataDir);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("close_under_x"));
        PrivateDbServer::configureConnection(db, server.socketPath());
        db.setDatabaseName(QStringLiteral("corvane"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        for (const QString& table : schemaTableNames()) {
            ASSERT_TRUE(q.exec(QStringLiteral("CHECK TABLE ") + table)) << table.toStdString();
            QString status;
            while (q.next())
                status = q.value(3).toString();
            EXPECT_EQ(status, QStringLiteral("OK")) << table.toStdString();
        }
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*), MIN(id), MAX(id) FROM params")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 364);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("close_under_x"));
    ASSERT_TRUE(server.stop(&error)) << error.toStdString();
    QFile err(server.errorLogPath());
    ASSERT_TRUE(err.open(QIODevice::ReadOnly));
    const QByteArray serverLog = err.readAll();
    EXPECT_FALSE(serverLog.contains("crashed")) << serverLog.toStdString();
    EXPECT_FALSE(serverLog.contains("recover")) << serverLog.toStdString();
}

// A copy of the program runs on a data root with its server. Then a second
// copy is started three times: on that root, on a root of its own that is
// new, and under another program name on the first root (the name count
// passes it, the root's lock does not). Each time it shows the box
// "ВНИМАНИЕ!" and no other window (no splash, no main window), starts no
// process (no database server, no data-folder set-up) and writes nothing
// into a new root, and ends when the box is answered.
TEST(CloseUnderX, ASecondCopyShowsItsBoxAloneAndStartsNothing)
{
    const QString exe = corvaneExecutable();
    if (exe.isEmpty())
        GTEST_SKIP() << "no corvane executable beside the test program";
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "no Xvfb";
    test::VirtualDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "Xvfb did not start";
    XClient x(display.name());
    if (!x.isOpen())
        GTEST_SKIP() << "libxcb not available";

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString base = QFileInfo(home.path()).canonicalFilePath();
    const QString first = base + QStringLiteral("/first");
    const QString fresh = base + QStringLiteral("/fresh");
    ASSERT_TRUE(QDir().mkpath(first));
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString named = bin.filePath(QStringLiteral("corvane"));
    const QString renamed = bin.filePath(QStringLiteral("corvane-renamed"));
    ASSERT_TRUE(QFile::link(exe, named));
    ASSERT_TRUE(QFile::link(exe, renamed));
    const QString dataDir = first + QStringLiteral("/mysql/data");
    struct ServerGuard {
        QString dir;
        ~ServerGuard()
        {
            PrivateDbServer s(dir);
            if (!s.serverPids().isEmpty())
                s.stop();
        }
    } guard{dataDir}, freshGuard{fresh + QStringLiteral("/mysql/data")};

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display.name());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("CORVANE_HOME"));
    QProcess copy1;
    copy1.setProcessEnvironment(env);
    copy1.setProcessChannelMode(QProcess::MergedChannels);
    struct Ender {
        QProcess& p;
        ~Ender()
        {
            if (p.state() != QProcess::NotRunning) {
                p.terminate();
                if (!p.waitForFinished(60000))
                    p.kill();
                p.waitForFinished(5000);
            }
        }
    } ender{copy1};

    // The first copy up: its main window shown, its start-up questions (the
    // service login on a new root) answered with Escape, and the server of
    // its root answering. The main window is shown while the server of the
    // new root may still be being made (and the set-up's bootstrap run is a
    // server process of that root too), so the window alone does not say
    // which server, if any, the copies that follow must leave alone.
    //
    // The copies count by the program's name for the whole user: another
    // program of that name (another run of this test, the updater's
    // stand-in) that starts between the look for one and the first copy's
    // own count makes the first copy refuse to start. It is started again
    // once the other one has gone.
    const PrivateDbServer rootServer(dataDir);
    const auto noOtherCopy = [] {
        QElapsedTimer waited;
        waited.start();
        while (countRunningCopies() > 0) {
            if (waited.elapsed() > 180000)
                return false;
            QThread::msleep(200);
        }
        return true;
    };
    QElapsedTimer t;
    bool mainShown = false;
    bool serverUp = false;
    QString firstOutput;
    for (int attempt = 0; attempt < 3 && !mainShown; ++attempt) {
        if (!noOtherCopy())
            GTEST_SKIP() << "another copy of the program runs for this user";
        copy1.start(named, {QStringLiteral("--home"), first, QStringLiteral("-uАдминистратор"), QStringLiteral("-p")});
        ASSERT_TRUE(copy1.waitForStarted(testCapMs(kHangCapMs)));
        t.start();
        while (!(mainShown && serverUp) && t.elapsed() < testCapMs(180000) && copy1.state() == QProcess::Running) {
            copy1.waitForFinished(300);
            const QMap<xcb_window_t, XClient::Shown> windows = x.shownWindows();
            for (auto it = windows.begin(); it != windows.end(); ++it) {
                if (it.value().modal)
                    x.pressKey(it.key(), kKeyEscape);
                mainShown = mainShown || (!it.value().modal && it.value().area >= 900 * 600);
            }
            serverUp = rootServer.serverPids().size() == 1 && rootServer.isAnswering();
        }
        const QString output = QString::fromLocal8Bit(copy1.readAll());
        firstOutput += output;
        if (mainShown || !output.contains(QStringLiteral("Уже запущена копия программы")))
            break;
        copy1.waitForFinished(20000);
    }
    ASSERT_TRUE(mainShown) << firstOutput.toStdString();
    ASSERT_TRUE(serverUp) << "the first copy's server does not answer\n" << firstOutput.toStdString();
    const QList<qint64> servers = PrivateDbServer(dataDir).serverPids();
    ASSERT_EQ(servers.size(), 1);

    const struct Case {
        const char* name;
        QString program;
        QString root;
    } cases[] = {
        {"the same data root", named, first},
        {"a new data root of its own", named, fresh},
        {"the same data root under another name", renamed, first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess copy2;
        copy2.setProcessEnvironment(env);
        copy2.setProcessChannelMode(QProcess::MergedChannels);
        copy2.start(c.program, {QStringLiteral("--home"), c.root});
        ASSERT_TRUE(copy2.waitForStarted(testCapMs(kHangCapMs)));
        const qint64 pid = copy2.processId();
        QStringList seen;  // titles of every window of the second copy
        // The programs it started: "pid argv". A fork of the program that
        // never executes another (the D-Bus library's helper when the X
        // session has no bus; it reads empty on its way out) is none.
        QSet<QString> children;
        const auto noteChildren = [&children, pid] {
            ProcessInfo self;
            ProcessList::read(pid, &self);
            for (const ProcessInfo& p : ProcessList().processes())
                if (p.ppid == pid && !p.programName.isEmpty() && p.arguments != self.arguments)
                    children.insert(QString::number(p.pid) + QLatin1Char(' ') + p.arguments.join(QLatin1Char(' ')));
        };
        xcb_window_t box = 0;
        t.restart();
        while (!box && t.elapsed() < testCapMs(kHangCapMs) && copy2.state() == QProcess::Running) {
            copy2.waitForFinished(50);
            const QMap<xcb_window_t, XClient::Shown> windows = x.shownWindows();
            for (auto it = windows.begin(); it != windows.end(); ++it) {
                if (it.value().pid != pid)
                    continue;
                if (!seen.contains(it.value().title))
                    seen << it.value().title;
                if (it.value().title == QStringLiteral("ВНИМАНИЕ!"))
                    box = it.key();
            }
            noteChildren();
        }
        ASSERT_NE(box, xcb_window_t(0)) << seen.join(QStringLiteral(" | ")).toStdString() << "\n"
                                        << QString::fromLocal8Bit(copy2.readAll()).toStdString();
        // A while longer with the box up: still nothing else.
        for (int i = 0; i < 10; ++i) {
            QThread::msleep(100);
            for (const XClient::Shown& shown : x.shownWindows())
                if (shown.pid == pid && !seen.contains(shown.title))
                    seen << shown.title;
            noteChildren();
        }
        EXPECT_EQ(seen, QStringList{QStringLiteral("ВНИМАНИЕ!")}) << seen.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(children.isEmpty()) << QStringList(children.values()).join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(PrivateDbServer(dataDir).serverPids(), servers);
        EXPECT_FALSE(QFileInfo::exists(fresh + QStringLiteral("/mysql"))) << "a data folder was made";
        EXPECT_TRUE(PrivateDbServer(fresh + QStringLiteral("/mysql/data")).serverPids().isEmpty());
        x.pressKey(box, kKeyReturn);
        ASSERT_TRUE(copy2.waitForFinished(testCapMs(kHangCapMs))) << "the second copy did not end after OK";
        EXPECT_EQ(copy2.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy2.exitCode(), 0);
        EXPECT_EQ(copy1.state(), QProcess::Running);
    }
    EXPECT_EQ(PrivateDbServer(dataDir).serverPids(), servers);
}

}  // namespace
}  // namespace corvane
