#pragma once
// The contents of the dock panel `paRaces` ("Смены"): the page "Смены по
// выбранному объекту" with the start date `dt1_1`, the recompute button,
// the print and export buttons, the header box `richrep2`, the drivers
// list `lbDrivers2`, the grid `sgRaces` (two rows per shift, the newest on
// top) and the progress panel `pRaces` with "Прервать"; and the page
// "Настройки смен" with the three shifts, their times and "Применить".
//
// The panel reads and writes through its store, off the main thread: the
// grid, the header and a clicked shift follow when their reads answer. The
// recompute goes one day at a time: the progress bar moves after each day
// and "Прервать" ends the run after the day in progress (the days written
// stay); the recompute button waits meanwhile.
#include "analysis/races_grid.h"
#include "analysis/shifts_store.h"
#include "data/connection.h"
#include "data/objects.h"
#include "monitor/point_filter.h"
#include "shell/windows/awaited_answer.h"

#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QVBoxLayout;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QTimeEdit;
class QToolButton;

namespace corvane {

class ReportsHost;
struct Settings;

// What the panel needs of the rest of the program.
class ShiftsHost {
public:
    virtual ~ShiftsHost() = default;
    // The parameters the panel's reads open their connection with.
    virtual ConnectionParams shiftsConnection() = 0;
    virtual DataSource shiftsDataSource() = 0;
    virtual TimeRule shiftsTimeRule() = 0;
    // The object selected in the main tree; none when none is.
    virtual std::optional<obj> shiftsObject() = 0;
    // The filter in force for the selected object.
    virtual FilterContext shiftsFilter() = 0;
    virtual void saveParams() = 0;
    // The selection pickers set to the local window, then btSelectClick.
    virtual void loadWindow(double localBegin, double localEnd) = 0;
    // btSelectClick with the pickers as they are.
    virtual void reloadMessages() = 0;
    // The long operation on the main thread: the selection controls locked
    // and the stop requests cleared while on.
    virtual void longOperation(bool on) = 0;
    virtual void requestBreak() = 0;
    virtual bool breakRequested() = 0;
    // One line in the status log.
    virtual void statusLine(const QString& text) = 0;
    // A note the user must see (a message box).
    virtual void shiftsNotice(const QString& text) = 0;
    // The local now and the selection's start date ("С календаря выборки").
    virtual double nowLocal() = 0;
    virtual double selectionStartDate() = 0;
};

class ShiftsPanel : public QWidget {
    Q_OBJECT
public:
    ShiftsPanel(Settings& settings, QWidget* parent = nullptr);

    void setHost(ShiftsHost* host) { host_ = host; }
    void setOutput(ReportsHost* output) { output_ = output; }

    // -- the shifts page --
    // The recompute from the day before dt1_1; the grid is read again and
    // the messages reloaded once it has ended.
    void AdvGlowButton12Click();
    // Ask; the grid (and then the header) follow when the read answers.
    void show_races();
    void refresh_report2();
    // The shift selected; its window loaded once its row is read. Grid rows
    // count the title row as 0.
    void sgRacesClickCell(int gridRow);
    // A read or the recompute is awaited.
    bool reading() const;
    void TeButton9Click();               // print
    void export_races(bool compact, bool csv);
    void btDateRacesItem(bool today);    // "Текущая дата" / "С календаря выборки"
    // A change of object: the grid emptied; then the new object's drivers
    // and its shifts.
    void objectChanging();
    void objectChanged(const std::optional<obj>& object);
    // The two control-point lists of the settings page hold the bookmark
    // cache's names, the first one chosen.
    void setControlPointNames(const QStringList& names);

    // -- the settings page --
    void TeButton18Click();  // "Применить"
    void chSmenaClick();     // the pickers of the checked shifts enabled
    void chContr1Click();
    void chContr2Click();
    void chAContr2Click();

    // dt1_1 as a day count (whole days).
    double startDate() const;
    void setStartDate(double day);

    // What the grid shows (rows in `begin` order), the header lines and the
    // export grid of the last export.
    const std::vector<RaceRow>& rows() const { return rows_; }
    const QStringList& headerLines() const { return header_; }
    int racesSelectedRecord() const { return selected_; }
    RacesView view() const;
    struct RowFlags {
        bool power = false;
        bool signal = false;
        int smena = 1;
    };
    const std::vector<RowFlags>& racesRowFlags() const { return flags_; }

    QTabWidget* AdvOfficePager2 = nullptr;
    // The panel's caption button: the pin, in the pager's corner.
    QToolButton* paRacesCaptionBtn = nullptr;
    QWidget* AdvOfficePage4 = nullptr;
    QWidget* AdvOfficePage5 = nullptr;
    QWidget* AdvPanel2 = nullptr;
    QDateEdit* dt1_1 = nullptr;
    QToolButton* btDateRaces = nullptr;
    QMenu* pmBegin_2 = nullptr;
    QToolButton* AdvGlowButton12 = nullptr;
    QToolButton* AdvGlowButton28 = nullptr;
    QToolButton* AdvGlowButton29 = nullptr;
    QMenu* pmReport2 = nullptr;
    QAction* Excel1 = nullptr;
    QAction* CSV1 = nullptr;
    QAction* Excel2 = nullptr;
    QAction* CSV2 = nullptr;
    QTextEdit* richrep2 = nullptr;
    QListWidget* lbDrivers2 = nullptr;
    QTableWidget* sgRaces = nullptr;
    QTableWidget* sgRac = nullptr;
    QFrame* pRaces = nullptr;
    QProgressBar* pbRaces = nullptr;
    QPushButton* btBreak2 = nullptr;

    QCheckBox* chSmena[3] = {};
    QTimeEdit* dtB[3] = {};
    QTimeEdit* dtE[3] = {};
    QCheckBox* chSmen = nullptr;
    QCheckBox* chPathZero = nullptr;
    QToolButton* TeButton18 = nullptr;
    QGroupBox* gbContr = nullptr;
    QGroupBox* gbAContr = nullptr;
    QLabel* lbNewRace = nullptr;
    // "No shift is chosen": where shifts are chosen, shown after a
    // recompute asked for without one.
    QLabel* lbNoShifts = nullptr;
    QCheckBox* chContr1 = nullptr;
    QCheckBox* chContr2 = nullptr;
    QComboBox* cbContr1 = nullptr;
    QComboBox* cbContr2 = nullptr;
    QCheckBox* chAContr1 = nullptr;
    QCheckBox* chAContr2 = nullptr;

signals:
    // paRacesCaptionBtn clicked.
    void pinClicked();

private:
    void buildShiftsPage();
    void buildShiftsBar(QVBoxLayout* v);
    void buildSettingsPage();
    void fillGrid(const ReportGrid& grid);
    void emptyGrid();
    QString excelPath() const;
    void racesRead(quint64 ticket, bool ok, const std::vector<RaceRow>& rows, const QString& error);
    void lossesRead(quint64 ticket, const std::optional<SignalLosses>& losses, const QString& error);
    void raceRead(quint64 ticket, const std::optional<RaceRow>& row);
    void recomputeStarted(quint64 ticket, bool started, int dayCount, const QString& error);
    void dayComputed(quint64 ticket, bool ok, int daysDone, bool finished, const QString& error);
    // The next day, or the end of the run.
    void nextDay();
    void endRecompute();

    Settings& settings_;
    ShiftsHost* host_ = nullptr;
    ReportsHost* output_ = nullptr;
    std::optional<obj> object_;  // the object the grid shows
    std::vector<RaceRow> rows_;
    std::vector<RowFlags> flags_;
    QStringList header_;
    int selected_ = 0;
    bool running_ = false;
    bool runFinished_ = false;  // the recompute's last day is written
    // What the header of the awaited losses shows.
    struct HeaderAsked {
        double startDate = 0;
        double now = 0;
        HeaderObject object;
        QStringList drivers;
    } headerAsked_;
    AwaitedAnswer racesWait_;
    AwaitedAnswer headerWait_;
    AwaitedAnswer clickWait_;
    quint64 recomputeTicket_ = 0;  // the recompute's step awaited; 0: none
    ShiftsStore store_;
};

}  // namespace corvane
