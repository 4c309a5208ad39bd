#pragma once
// The schedule panel (paSchedule "Расписание"): the schedule list with its
// groups, the planned points and the intermediate stops of the selected
// schedule on the page "База расписаний"; the pages of the runs and the
// completed runs are filled by their own parts. Every row keeps its
// database id and every command works on that id. The lists are read on a
// worker with a connection of their own (WindowRead): the panel says that it
// reads, and why a list is not filled when its read gave up behind a table
// another workstation holds or failed. The commands write on a worker of
// their own too (WindowWrite), one after the other in the order they were
// given: a write that waits for a held table lands once the table is free
// while the window goes on, and the lists are read again when it has landed.
#include "data/connection.h"
#include "data/window_read.h"
#include "data/window_write.h"
#include "data/windows/read_note.h"
#include "map/bookmark_drag.h"
#include "monitor/schedule_store.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvane {

class TfmAddSchedule;
class TfmScheduleGroup;
class TfmSchedulePoints;
class TfmSchedulePoints2;

// What the panel needs from the program around it.
class ScheduleHost {
public:
    virtual ~ScheduleHost() = default;
    // Pins the panel open before an editing dialog.
    virtual void lock_schedule() = 0;
    // The map's current point, and moving it there with a redraw.
    virtual double curLon() = 0;
    virtual double curLat() = 0;
    virtual void showOnMap(double lon, double lat) = 0;
    virtual void statusLine(const QString& text) = 0;
    // The parameters the lists' reads open their own connection with.
    virtual ConnectionParams scheduleConnection() = 0;
};

// The questions the commands ask: the dialogs in the program, answers in tests.
class ScheduleAsk {
public:
    virtual ~ScheduleAsk() = default;
    virtual bool askSchedule(ScheduleRow& row, const QVector<ScheduleGroup>& groups) = 0;
    // `p` starts with the values to show; the position shown is the current point.
    virtual bool askPoint(SchedulePoint& p, bool resetName, double lon, double lat) = 0;
    virtual bool askStop(ScheduleStop& s, double lon, double lat) = 0;
    virtual void showGroups() = 0;
};

// The dialogs of the program as the panel's questions.
struct ScheduleDialogs : ScheduleAsk {
    QPointer<TfmAddSchedule> add;
    QPointer<TfmScheduleGroup> groups;
    QPointer<TfmSchedulePoints> point;
    QPointer<TfmSchedulePoints2> stop;
    bool askSchedule(ScheduleRow& row, const QVector<ScheduleGroup>& groups) override;
    bool askPoint(SchedulePoint& p, bool resetName, double lon, double lat) override;
    bool askStop(ScheduleStop& s, double lon, double lat) override;
    void showGroups() override;
};

class SchedulePanel : public QWidget {
    Q_OBJECT
public:
    explicit SchedulePanel(ScheduleHost& host, QWidget* parent = nullptr);

    void setAsk(ScheduleAsk* ask) { ask_ = ask; }
    // The store the commands write with, made on the writer's connection
    // (on its thread); a plain ScheduleStore unless set (tests).
    using MakeStore = std::function<std::unique_ptr<ScheduleStore>(const DatabaseConnection&)>;
    void setStoreMaker(MakeStore make) { makeStore_ = std::move(make); }
    // The bookmark tree, the only source of drops on the point list.
    void setBookmarkSource(QObject* tree) { bookmarkTree_ = tree; }

    QTabWidget* pager = nullptr;
    QTreeWidget* lvSched = nullptr;
    QTreeWidget* lvSchedPoints = nullptr;
    QTreeWidget* lvsPoints = nullptr;
    QComboBox* cbSched = nullptr;
    // Over the lists: "reading", or why a list is not filled.
    QLabel* lbRead = nullptr;
    QMenu* pmInsertPoint = nullptr;
    QMenu* pmInsertPoint2 = nullptr;
    QWidget* pageRuns = nullptr;       // "Движение объектов"
    QWidget* pageCompleted = nullptr;  // "Завершенные расписания"
    // The runs page fills the tab "Движение объектов".
    void placeRunsPage(QWidget* page);
    // The completed runs' page fills the tab "Завершенные расписания" under
    // cbSched, in place of its placeholder stretch.
    void placeCompletedPage(QWidget* page);

    // The selected schedule's id; 0 without one.
    qint64 selectedSchedule() const;
    void selectSchedule(qint64 id);
    void selectRow(QTreeWidget* list, qint64 id);
    // The id of the list's selected row; 0 without one.
    static qint64 selectedId(const QTreeWidget* list);
    static QVector<qint64> checkedIds(const QTreeWidget* list);
    // Check marks by a check button's tag: 0 all, 1 none, 2 inverted.
    static void setChecks(QTreeWidget* list, int tag);

    // Start reading the schedules (then the entries of the selected one),
    // and the points and stops of the selected schedule; the lists are
    // filled when the rows arrive.
    void refresh_schedule();
    void refresh_schedule_points();
    void refresh_schedule_points2();
    // A list's read is under way (tests wait for the lists).
    bool isReading() const
    {
        return schedulesRead_.isReading() || entriesRead_.isReading() || commandRead_.isReading();
    }
    WindowRead& schedulesRead() { return schedulesRead_; }
    WindowRead& entriesRead() { return entriesRead_; }
    // The read a command (new, edit, view) makes before it goes on.
    WindowRead& commandRead() { return commandRead_; }
    // The commands' writes.
    WindowWrite& writes() { return writes_; }
    // A command's write has not landed yet.
    bool isWriting() const { return writes_.pending() > 0; }

    void btNewScheduleClick();
    void btEditScheduleClick();
    void btDelScheduleClick();
    void btGroupsClick();

    void itInsertEndClick();
    void itInsertPrevClick();
    void btEditPointScheduleClick();
    void btDelPointScheduleClick();
    void btViewPointClick();
    // A bookmark leaf dropped on the point list.
    void dropBookmark(const BookmarkDrag& b);

    void MenuItem1Click();
    void MenuItem2Click();
    void AdvGlowButton50Click();
    void AdvGlowButton51Click();
    void AdvGlowButton55Click();
    void btCopyInterClick();
    void btPasteInterClick();

    qint64 interClipboardSchedule() const { return interClipboard_; }

    // The pin in the pager's corner (the panel's caption button).
    QToolButton* btPin = nullptr;
    void setPinned(bool pinned);

signals:
    // The pin was clicked.
    void pinnedChanged(bool pinned);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A command still reading when the panel goes asks nothing afterwards.
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildBasePage();
    // A tool bar over a list, added to `split`; the bar is returned.
    QWidget* addListBlock(QSplitter* split, const char* barName, QTreeWidget*& list, const char* listName,
                          const QStringList& columns);
    // The all / none / inverse check buttons of `list` on `bar`.
    void addCheckTools(QWidget* bar, QTreeWidget* list, const char* all, const char* none, const char* inv,
                       const QString& what);
    // The three blocks of the base page.
    void buildSchedulesBlock(QSplitter* split);
    void buildSchedulePointsBlock(QSplitter* split);
    void buildStopsBlock(QSplitter* split);
    QToolButton* tool(QWidget* bar, const char* name, const QString& hint, const QString& text);
    void failed(const QString& what, const QString& error);
    void gone(const QString& what);
    // Reads the schedules; `keep` is selected again once they are listed.
    void readSchedules(qint64 keep);
    // Reads the points and the stops of the selected schedule.
    void readEntries();
    // A command's read: `read(store)` runs on a worker with a store of its
    // own, `go(rows)` on the window's thread with what it read; a read that
    // gave up or failed is said over the lists (`what`: what it reads).
    template <class Read, class Go>
    void readForCommand(const QString& what, Read read, Go go);
    // A command's write: `write(store)` runs on the writer, after the writes
    // given before it, with a store of its own and returns whether it went
    // well; once it has landed a failure is said (`notDone`: what was not
    // done) and `then()` runs on the window's thread, unless the program is
    // closing.
    template <class Write, class Then>
    void writeForCommand(const QString& notDone, Write write, Then then);
    // The point and stop dialogs; a point's time and end of trip are kept
    // for the next new point.
    bool askEntry(SchedulePoint& p, bool resetName);
    bool askEntry(ScheduleStop& s, bool resetName);
    // A new point: the last one's time, not an end of trip.
    SchedulePoint freshPoint() const;
    // The commands of the points page and the stops page (`Page` says
    // which); the entry is placed at the map's current point.
    template <class Page>
    void appendEntry(const Page& page, qint64 scheduleId, typename Page::Entry e);
    template <class Page>
    void insertEntryBefore(const Page& page, typename Page::Entry e);
    template <class Page>
    void editEntry(const Page& page);
    template <class Page>
    void deleteEntries(const Page& page);
    template <class Page>
    void viewEntry(const Page& page);

    ScheduleHost& host_;
    MakeStore makeStore_;
    ScheduleDialogs dialogs_;
    ScheduleAsk* ask_ = &dialogs_;
    QObject* bookmarkTree_ = nullptr;
    SchedulePoint lastPoint_;  // the point dialog keeps its time and end of trip
    qint64 interClipboard_ = 0;
    WindowRead schedulesRead_;
    WindowRead entriesRead_;
    WindowRead commandRead_;
    WindowWrite writes_{QStringLiteral("schedule_write"), QStringLiteral("изменения расписаний не записаны")};
    ReadNote* note_ = nullptr;  // over the lists: what their reads do

public:
    ScheduleDialogs& dialogs() { return dialogs_; }
};

}  // namespace corvane
