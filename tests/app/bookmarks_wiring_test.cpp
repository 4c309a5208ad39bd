// The bookmarks in the whole program as its entry wires it, on a real
// database: the panel in the dock shows the table's tree, a ticked group
// is written and read back after a restart of the program, the layer draws
// the checked bookmarks, a click on a photo bookmark's marker opens the
// photo window, the coordinate pages move the map and the jump to a
// bookmark sets the zoom.
#include "analysis/windows/shifts_panel.h"
#include "app/shifts_wiring.h"
#include "app/bookmarks_wiring.h"
#include "app/map_wiring.h"
#include "app/startup.h"
#include "app/wired_program.h"
#include "data/data_module.h"
#include "data/sql_names.h"
#include "geo/windows/bookmarks_panel.h"
#include "geo/windows/coord_converter.h"
#include "geo/windows/tfmaddp.h"
#include "geo/windows/tfmmagnify.h"
#include "map/windows/map_controls.h"
#include "map/projection.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/params_file.h"
#include "shell/windows/tform1.h"
#include "tests/support/fake_power_off.h"
#include "tests/support/fake_startup.h"
#include "tests/support/main_window_controls.h"
#include "tests/support/private_server_fixture.h"
#include "tests/support/run_events.h"
#include "tests/support/table_lock.h"
#include "tests/app/wired_run.h"
#include "tests/support/test_caps.h"

#include <QBuffer>
#include <QComboBox>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>

namespace corvane {
using test::ui;
namespace CORVANE_TU {

// One run of the wired program on the test's database.
struct WiredRun : test::WiredRun {
    using test::WiredRun::WiredRun;
    BookmarksWiring& bookmarks() { return wired->bookmarks(); }
    BookmarksPanel& panel() { return *bookmarks().panel(); }
    // The tree, cache and photo reads asked so far have been answered.
    bool readsAnswered()
    {
        return test::runEventsUntil([this] { return !bookmarks().reading(); });
    }
};

class BookmarksWholeProgram : public test::ProgramDatabaseTest {
protected:
    BookmarksWholeProgram() : ProgramDatabaseTest(QStringLiteral("bkm")) {}

    static void insert(QSqlDatabase db, const QString& group, const QString& name, double lon, double lat,
                       const QByteArray& photo = {}, const QString& comment = {})
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO bookmarks (b_group, b_name, b_lon, b_lat, b_level, checked, photo, "
                                 "comment) VALUES (?, ?, ?, ?, 16, 0, ?, ?)"));
        q.addBindValue(group);
        q.addBindValue(name);
        q.addBindValue(lon);
        q.addBindValue(lat);
        q.addBindValue(photo.isEmpty() ? QByteArray("") : photo);
        q.addBindValue(comment);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
};

QStringList topCaptions(QTreeView* tree)
{
    QStringList out;
    for (int r = 0; r < tree->model()->rowCount(); ++r)
        out << tree->model()->index(r, 0).data().toString();
    return out;
}

// The mouse moved onto a point, pressed and released there.
void click(QWidget* w, QPoint at)
{
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
}

TEST_F(BookmarksWholeProgram, ThePanelShowsTheTableAndCheckStatesSurviveARestart)
{
    QByteArray jpeg;
    {
        QImage img(32, 24, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "JPG");
    }
    const double lon = 37.62;
    const double lat = 55.75;
    {
        WiredRun run(server);
        ASSERT_FALSE(run.app.session.startupPending);
        ASSERT_FALSE(run.app.session.closing);
        QSqlDatabase db = run.db();
        insert(db, QStringLiteral("Склады|Север"), QStringLiteral("Склад 1"), lon + 0.001, lat);
        insert(db, QStringLiteral("Склады|Север"), QStringLiteral("Ворота"), lon, lat, jpeg,
               QStringLiteral("Вид с улицы"));
        insert(db, QStringLiteral("Знаки"), QStringLiteral("gr02sg05"), lon - 0.001, lat);
        insert(db, QString(), QStringLiteral("Без группы"), lon, lat + 0.001);
        run.app.seams.geo.refresh_points();
        run.app.seams.geo.refresh_tvBookMarks();
        ASSERT_TRUE(run.readsAnswered());
        // The shifts panel's control-point lists hold the bookmarks' names.
        ShiftsPanel* shifts = run.wired->shifts().panel();
        ASSERT_NE(shifts, nullptr);
        for (QComboBox* box : {shifts->cbContr1, shifts->cbContr2}) {
            EXPECT_EQ(box->count(), 4);
            EXPECT_GE(box->findText(QStringLiteral("Ворота")), 0);
            EXPECT_EQ(box->currentIndex(), 0);
        }

        ui(run.form1).btBookMarks->click();
        EXPECT_TRUE(run.form1->isPanelOpen(ui(run.form1).paBookMarks));
        BookmarksPanel& panel = run.panel();
        EXPECT_TRUE(ui(run.form1).paBookMarks->isAncestorOf(&panel));
        EXPECT_EQ(topCaptions(panel.tvBookMarks), (QStringList{QStringLiteral("Склады"), QStringLiteral("Знаки"),
                                                               QStringLiteral("Неопределенная группа!")}));

        // The user ticks "Склады": its bookmarks are written at once.
        QAbstractItemModel* model = panel.tvBookMarks->model();
        ASSERT_TRUE(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
        ASSERT_TRUE(run.app.seams.geo.finishStateSaves(10000));
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT b_name FROM bookmarks WHERE checked=1 ORDER BY id")));
        QStringList checked;
        while (q.next())
            checked << q.value(0).toString();
        EXPECT_EQ(checked, (QStringList{QStringLiteral("Склад 1"), QStringLiteral("Ворота")}));

        // Only the selected shown: the layer draws the checked ones only.
        panel.chPoint2->setChecked(true);
        EXPECT_FALSE(run.app.settings.showAllBookmarks);
        EXPECT_TRUE(run.app.settings.showSelectedBookmarks);
        MapWiring& map = run.wired->map();
        QWidget* view = map.view();
        ASSERT_NE(view, nullptr);
        view->resize(800, 600);
        map.map.setViewSize(view->size());
        map.map.curZoom = 16;
        map.map.curLon = lon;
        map.map.curLat = lat;
        run.app.session.busy = false;
        map.map.refresh_screen();
        auto screenPoint = [&](double x, double y) {
            WorldPixel p;
            calc_xy(x, y, map.map.curZoom, run.app.settings.baseMapType, p);
            return QPoint(int(p.x - map.map.screenOriginX()), int(p.y - map.map.screenOriginY()));
        };
        const QImage picture = map.map.image();
        const QPoint sign = screenPoint(lon - 0.001, lat);
        const QPoint store = screenPoint(lon + 0.001, lat);
        // The unchecked sign is not drawn; the checked flag is (pole and flag
        // above the point).
        EXPECT_NE(picture.pixel(store + QPoint(0, -10)), 0u);

        // A click on the photo bookmark's marker opens the photo window with
        // its photo and comment, the comment hidden at first.
        TfmMagnify* window = run.app.forms.fmMagnify.data();
        ASSERT_NE(window, nullptr);
        bool opened = false;
        bool memoHidden = false;
        QString comment;
        // The click asks the photo; the window opens modally on the answer.
        auto whenOpen = [&](const std::function<void()>& look) {
            opened = false;
            QTimer poll;
            poll.setInterval(5);
            QObject::connect(&poll, &QTimer::timeout, window, [&] {
                if (opened || !window->isVisible())
                    return;
                opened = true;
                memoHidden = !window->Memo->isVisible();
                comment = window->Memo->toPlainText();
                look();
                window->reject();
            });
            poll.start();
            click(view, screenPoint(lon, lat));
            EXPECT_TRUE(test::runEventsUntil([&] { return opened && !window->isVisible(); }));
        };
        whenOpen([] {});
        EXPECT_TRUE(opened);
        EXPECT_TRUE(memoHidden);
        EXPECT_EQ(comment, QStringLiteral("Вид с улицы"));
        // Again, after the comment was shown: hidden again at the start.
        whenOpen([&] { window->btComment->click(); });
        EXPECT_TRUE(opened) << "the second click";
        EXPECT_TRUE(memoHidden);
        // The unchecked sign is not drawn.
        EXPECT_EQ(picture.pixel(sign), map.map.image().pixel(sign - QPoint(30, 0)))
            << "the sign's place shows the background";

        // The coordinate pages move the map's current point.
        panel.rbGrd->edLat3->setText(QStringLiteral("40.25"));
        EXPECT_DOUBLE_EQ(map.map.curLat, 40.25);
        EXPECT_EQ(panel.rbGrd->edLat22->text(), QStringLiteral("15"));
        panel.rbGrd->edLat3->setText(QStringLiteral("abc"));
        EXPECT_DOUBLE_EQ(map.map.curLat, 40.25);

        // The jump to the current bookmark: its point and zoom.
        panel.edSearch->setText(QStringLiteral("ворота"));
        panel.btView->click();
        EXPECT_DOUBLE_EQ(map.map.curLon, lon);
        EXPECT_DOUBLE_EQ(map.map.curLat, lat);
        EXPECT_EQ(map.map.curZoom, 16);
        EXPECT_EQ(map.zoom.checkedLevel(), 16);
    }
    {
        // A restart: the tree reads the states back.
        WiredRun run(server);
        ASSERT_FALSE(run.app.session.startupPending);
        BookmarksPanel& panel = run.panel();
        QAbstractItemModel* model = panel.tvBookMarks->model();
        ASSERT_EQ(model->rowCount(), 3);
        const QModelIndex stores = model->index(0, 0);
        const QModelIndex north = model->index(0, 0, stores);
        ASSERT_EQ(model->rowCount(north), 2);
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(model->index(r, 0, north).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        EXPECT_EQ(model->index(0, 0, model->index(1, 0)).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        EXPECT_TRUE(run.app.settings.showSelectedBookmarks) << "the display switch is a setting";
    }
}

// Where a dialog stood and what its radius field held while it was shown.
struct ShownDialog {
    bool shown = false;
    QRect frame;
    QString radius;
    bool radiusEnabled = true;
};

// Shows the bookmark dialog through `open`, notes it and cancels it. The
// dialog opens within the click, or once the editor's store has answered
// (an edit reads the bookmark first).
ShownDialog shownBy(TfmAddP* d, const std::function<void()>& open)
{
    ShownDialog out;
    bool noted = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, d, [&out, &noted, d] {
        if (noted || !d->isVisible())
            return;
        noted = true;
        QCoreApplication::processEvents();
        out.shown = d->isVisible();
        out.frame = d->frameGeometry();
        out.radius = d->edRadius->text();
        out.radiusEnabled = d->edRadius->isEnabled();
        d->btCancel->click();
    });
    poll.start();
    open();
    test::runEventsUntil([&noted] { return noted; });
    return out;
}

// Whether the dialog stands over the main window, centred on it within a
// few pixels (what a window manager adds to a frame).
::testing::AssertionResult centredOver(const ShownDialog& d, QWidget* main)
{
    if (!d.shown)
        return ::testing::AssertionFailure() << "not shown";
    const QPoint want = main->frameGeometry().center();
    const QPoint got = d.frame.center();
    if ((want - got).manhattanLength() > 40)
        return ::testing::AssertionFailure()
               << "centre " << got.x() << "," << got.y() << ", the main window's " << want.x() << "," << want.y();
    return ::testing::AssertionSuccess();
}

TEST_F(BookmarksWholeProgram, TheBookmarkDialogOpensOverTheMainWindowAndAGroupShowsNoRadius)
{
    WiredRun run(server);
    ASSERT_FALSE(run.app.session.startupPending);
    insert(run.db(), QStringLiteral("Склады"), QStringLiteral("Склад 1"), 37.62, 55.75);
    run.app.seams.geo.refresh_points();
    run.app.seams.geo.refresh_tvBookMarks();
    ASSERT_TRUE(run.readsAnswered());
    // The main window away from the screen's corner, within the screen.
    run.form1->setGeometry(60, 40, 700, 520);
    QCoreApplication::processEvents();
    ui(run.form1).btBookMarks->click();
    BookmarksPanel& panel = run.panel();
    TfmAddP* d = run.app.forms.fmAddP.data();
    ASSERT_NE(d, nullptr);

    // "Создать закладку" of the map's menu.
    MapControls* controls = run.wired->map().controls();
    ASSERT_NE(controls, nullptr);
    auto* n2 = controls->pmMain->findChild<QAction*>(QStringLiteral("N2"));
    ASSERT_NE(n2, nullptr);
    const ShownDialog fromMenu = shownBy(d, [&] { n2->trigger(); });
    EXPECT_TRUE(centredOver(fromMenu, run.form1)) << "from the map's menu";
    EXPECT_EQ(fromMenu.radius, QString::number(run.app.settings.controlRadius));

    // Editing the bookmark, then its group: the group's radius field is
    // disabled and empty.
    const BookmarkTree& tree = run.bookmarks().bookmarks.tree;
    const int group = tree.groupAt(QStringLiteral("Склады"));
    ASSERT_GE(group, 0);
    int leaf = -1;
    for (int i = 0; i < tree.size(); ++i)
        if (tree.isBookmark(i))
            leaf = i;
    ASSERT_GE(leaf, 0);
    panel.selectNode(leaf);
    const ShownDialog edit = shownBy(d, [&] { panel.btEdit->click(); });
    EXPECT_TRUE(centredOver(edit, run.form1)) << "editing a bookmark";
    EXPECT_FALSE(edit.radius.isEmpty());
    panel.selectNode(group);
    const ShownDialog groupEdit = shownBy(d, [&] { panel.btEdit->click(); });
    EXPECT_TRUE(centredOver(groupEdit, run.form1)) << "editing a group";
    EXPECT_FALSE(groupEdit.radiusEnabled);
    EXPECT_TRUE(groupEdit.radius.isEmpty()) << groupEdit.radius.toStdString();
    run.form1->hide();
}

TEST_F(BookmarksWholeProgram, APhotoAnsweredAfterItsPanelClosedOpensNoWindow)
{
    WiredRun run(server);
    ASSERT_TRUE(run.started());
    insert(run.db(), QStringLiteral("g"), QStringLiteral("p"), 37.6, 55.7, QByteArray("not a picture"),
           QStringLiteral("c"));
    run.app.seams.geo.refresh_points();
    run.app.seams.geo.refresh_tvBookMarks();
    ASSERT_TRUE(run.readsAnswered());
    ui(run.form1).btBookMarks->click();
    BookmarksPanel& panel = run.panel();
    const BookmarkTree& tree = run.bookmarks().bookmarks.tree;
    int leaf = -1;
    for (int i = 0; i < tree.size(); ++i)
        if (tree.isBookmark(i))
            leaf = i;
    ASSERT_GE(leaf, 0);
    panel.selectNode(leaf);
    ASSERT_TRUE(run.readsAnswered());

    TfmMagnify* window = run.app.forms.fmMagnify.data();
    ASSERT_NE(window, nullptr);
    int opened = 0;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, window, [&] {
        if (window->isVisible()) {
            ++opened;
            window->reject();
        }
    });
    poll.start();
    {
        test::TableLock lock(run.wired->program().data().connection(), QStringLiteral("LOCK TABLES bookmarks WRITE"));
        ASSERT_TRUE(lock.locked());
        run.bookmarks().btMagnifyClick();
        EXPECT_TRUE(run.bookmarks().reading()) << "the photo is asked, the click has returned";
        ui(run.form1).btBookMarks->click();
        ASSERT_FALSE(panel.isVisible());
    }
    ASSERT_TRUE(run.readsAnswered());
    test::runEventsFor(100);
    EXPECT_EQ(opened, 0);

    // With the panel open the same click opens the window on the answer.
    ui(run.form1).btBookMarks->click();
    ASSERT_TRUE(panel.isVisible());
    run.bookmarks().btMagnifyClick();
    EXPECT_TRUE(test::runEventsUntil([&] { return opened == 1; }));
}

// The map's hover hint never waits for the database: a photo not read yet
// is asked once and the hint passes the bookmark over until it is in; a
// reread of the bookmarks asks for it again (it may have changed).
TEST_F(BookmarksWholeProgram, TheHoverPhotoIsReadOnAWorkerAndKeptForTheNextMove)
{
    WiredRun run(server);
    ASSERT_TRUE(run.started());
    insert(run.db(), QStringLiteral("g"), QStringLiteral("p"), 37.6, 55.7, QByteArray("first"), QStringLiteral("c"));
    run.app.seams.geo.refresh_points();
    run.app.seams.geo.refresh_tvBookMarks();
    ASSERT_TRUE(run.readsAnswered());
    const BookmarkTree& tree = run.bookmarks().bookmarks.tree;
    qint32 id = -1;
    for (int i = 0; i < tree.size(); ++i)
        if (tree.isBookmark(i))
            id = tree.node(i).data.id;
    ASSERT_GE(id, 0);
    {
        test::TableLock lock(run.wired->program().data().connection(), QStringLiteral("LOCK TABLES bookmarks WRITE"));
        ASSERT_TRUE(lock.locked());
        EXPECT_FALSE(run.bookmarks().bookmarkPhoto(id));
        EXPECT_FALSE(run.bookmarks().bookmarkPhoto(id));
        EXPECT_TRUE(lock.held()) << "the hover waited for the table";
        EXPECT_TRUE(run.bookmarks().reading());
    }
    ASSERT_TRUE(run.readsAnswered());
    std::optional<BookmarkPhotoRow> row = run.bookmarks().bookmarkPhoto(id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->name, QStringLiteral("p"));
    EXPECT_EQ(row->photo, QByteArray("first"));

    QSqlQuery q(run.db());
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE bookmarks SET photo='second'")));
    run.app.seams.geo.refresh_points();
    ASSERT_TRUE(run.readsAnswered());
    EXPECT_FALSE(run.bookmarks().bookmarkPhoto(id));
    ASSERT_TRUE(run.readsAnswered());
    row = run.bookmarks().bookmarkPhoto(id);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->photo, QByteArray("second"));
}

// The bookmarks' ticks with the table held by another workstation: the
// ticks go on at once and their states are written on a worker of their own.
class BookmarkTicksWholeProgram : public BookmarksWholeProgram {
protected:
    // Three bookmarks a, b, c, each in a group of its own (A, B, C), in the
    // opened panel; `model` is the panel's tree.
    void prepare(WiredRun& run)
    {
        ASSERT_TRUE(run.started());
        for (const char* name : {"a", "b", "c"})
            insert(run.db(), QString::fromLatin1(name).toUpper(), QString::fromLatin1(name), 37.6, 55.7);
        run.app.seams.geo.refresh_points();
        run.app.seams.geo.refresh_tvBookMarks();
        ASSERT_TRUE(run.readsAnswered());
        ui(run.form1).btBookMarks->click();
        model = run.panel().tvBookMarks->model();
        ASSERT_EQ(model->rowCount(), 3);
        params = run.wired->program().data().connection();
    }
    void tick(int row, bool on)
    {
        ASSERT_TRUE(model->setData(model->index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
    }
    // The checked names in the table, read on a connection of the test's own.
    QStringList checkedNames() const
    {
        ScopedConnection c(params, QStringLiteral("ticks_reader"));
        QSqlQuery q(c.db());
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT b_name FROM bookmarks WHERE checked=1 ORDER BY id")));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    static QStringList linesWith(const WiredRun& run, const QString& part)
    {
        return run.logLines().filter(part);
    }

    QAbstractItemModel* model = nullptr;
    ConnectionParams params;
};

TEST_F(BookmarkTicksWholeProgram, TicksWhileTheTableIsHeldGoOnAtOnceAndLandAsTheLastStatesWhenFreed)
{
    WiredRun run(server);
    prepare(run);
    if (HasFatalFailure())
        return;
    {
        test::TableLock lock(params, QStringLiteral("LOCK TABLES bookmarks WRITE"));
        ASSERT_TRUE(lock.locked());
        // An event posted before the ticks: a tick that waited in a nested
        // loop would run it.
        test::PostedEvents events;
        events.post();
        tick(0, true);
        tick(1, true);
        tick(0, false);
        EXPECT_EQ(events.ran, 0) << "a tick let the events run";
        EXPECT_TRUE(model->index(1, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked);
        EXPECT_FALSE(run.app.seams.geo.finishStateSaves(100)) << "the table is still held";
    }
    ASSERT_TRUE(run.app.seams.geo.finishStateSaves(10000));
    EXPECT_EQ(checkedNames(), QStringList{QStringLiteral("b")});
    EXPECT_TRUE(linesWith(run, QStringLiteral("не сохранено")).isEmpty()) << run.logLines().join('\n').toStdString();
}

TEST_F(BookmarkTicksWholeProgram, AFailedSaveIsSaidAndTheNextTickWritesBothTicks)
{
    WiredRun run(server);
    prepare(run);
    if (HasFatalFailure())
        return;
    QSqlQuery q(run.db());
    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE bookmarks TO bookmarks_away")));
    tick(0, true);
    ASSERT_TRUE(run.app.seams.geo.finishStateSaves(10000));
    EXPECT_EQ(linesWith(run, QStringLiteral("Состояние закладок не сохранено")).size(), 1);

    ASSERT_TRUE(q.exec(QStringLiteral("RENAME TABLE bookmarks_away TO bookmarks")));
    tick(1, true);
    ASSERT_TRUE(run.app.seams.geo.finishStateSaves(10000));
    EXPECT_EQ(checkedNames(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(linesWith(run, QStringLiteral("Состояние закладок не сохранено")).size(), 1);
}

TEST_F(BookmarkTicksWholeProgram, TheEndWritesTheTicksMadeWhileTheTableWasHeld)
{
    {
        WiredRun run(server);
        prepare(run);
        if (HasFatalFailure())
            return;
        // Freed a moment after the end has begun.
        test::TableLock lock(params, QStringLiteral("LOCK TABLES bookmarks WRITE"), 500);
        ASSERT_TRUE(lock.locked());
        tick(0, true);
        tick(2, true);
        run.wired->program().shutdown().close_tarvisk(true, false);
        ASSERT_TRUE(run.wired->program().shutdown().hasRun());
        EXPECT_TRUE(linesWith(run, QStringLiteral("не записано")).isEmpty());
        EXPECT_TRUE(linesWith(run, QStringLiteral("не сохранено")).isEmpty());
    }
    EXPECT_EQ(checkedNames(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
}

// GIS tools read the KMZ the bookmarks panel writes: GDAL's ogrinfo reads
// the archive, GPSBabel its doc.kml, each with both placemarks.
class BookmarksInterop : public BookmarksWholeProgram {
protected:
    static QString readBy(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
        EXPECT_TRUE(p.waitForFinished(testCapMs(kHangCapMs))) << program.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(BookmarksInterop, OgrinfoAndGpsbabelReadTheKmzThePanelWrites)
{
    WiredRun run(server);
    ASSERT_TRUE(run.started());
    insert(run.db(), QStringLiteral("Склады"), QStringLiteral("Склад 1"), 37.617698, 55.755864, {},
           QStringLiteral("Вход со двора"));
    insert(run.db(), QString(), QStringLiteral("Gate"), -43.210487, -22.951916);
    ASSERT_NE(run.bookmarks().exchange(), nullptr);
    const QString kmz = home.filePath(QStringLiteral("marks.kmz"));
    ASSERT_TRUE(run.bookmarks().exchange()->KMZ1Click(kmz));
    ASSERT_TRUE(test::runEventsUntil([&] { return !run.bookmarks().exchange()->kmzStore().busy(); }));

    const QString info = readBy(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), kmz});
    EXPECT_TRUE(info.contains(QStringLiteral("POINT Z (37.617698 55.755864 0)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("POINT Z (-43.210487 -22.951916 0)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Склад 1")));

    const QString unpacked = home.filePath(QStringLiteral("unpacked"));
    QDir().mkpath(unpacked);
    readBy(QStringLiteral("unzip"), {QStringLiteral("-q"), kmz, QStringLiteral("-d"), unpacked});
    const QString csv = readBy(QStringLiteral("gpsbabel"),
                               {QStringLiteral("-i"), QStringLiteral("kml"), QStringLiteral("-f"),
                                unpacked + QStringLiteral("/doc.kml"), QStringLiteral("-o"), QStringLiteral("unicsv"),
                                QStringLiteral("-F"), QStringLiteral("-")});
    EXPECT_TRUE(csv.contains(QStringLiteral("55.755864,37.617698,\"Склад 1\""))) << csv.toStdString();
    EXPECT_TRUE(csv.contains(QStringLiteral("-22.951916,-43.210487,\"Gate\""))) << csv.toStdString();
}

}  // namespace
}  // namespace corvane
