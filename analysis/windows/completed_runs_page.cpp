/*
 * Lists finished schedule runs for a period, object and schedule, shows one evaluated, and sends
 * it or the checked ones to Excel, the printer or CSV. A choice is read on a worker, and
 * showRuns() then fills lvRaces and listed_ in the same order, so a row's index finds its run.
 * Selecting a row starts a second read, and showRun() turns its answer into the figures, the
 * points and reportRun_, from which the single-run reports are made. Checked runs take another
 * path: reader_ loads them and checkedRunsRead() builds sgReport_. Widgets are touched only in the
 * callbacks, and reports need output_ to be set.
 */
#include "analysis/windows/completed_runs_page.h"
#include "platform/worker_call.h"

#include "analysis/csv_export.h"
#include "analysis/grid_print.h"
#include "analysis/run_report_output.h"
#include "analysis/windows/reports_panel.h"
#include "analysis/xlsx_export.h"
#include "monitor/schedule_runs_control.h"
#include "shell/daycount.h"
#include "shell/language.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {
namespace {

// Joins the two fields into a day count: the date gives the whole days, the time the fraction of a
// day. 06:00 is 21600000 ms, and 21600000 / 86400000 adds 0.25. Midnight is built in UTC because a
// local midnight can be missing on a day when the clocks change.
double pickedMoment(const QDateEdit* d, const QTimeEdit* t)
{
    return toDayCount(QDateTime(d->date(), QTime(0, 0), Qt::UTC)) + t->time().msecsSinceStartOfDay() / 86400000.0;
}

// The ignored horizontal policy keeps a long caption from setting the button's width, so the
// grid's columns can shrink with the page instead of holding it wide.
QPushButton* pageButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return b;
}

QLabel* pageLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

}  // namespace

CompletedRunsPage::CompletedRunsPage(RunReportStore& store, CompletedRunsHost& host, QComboBox* schedules,
                                     QWidget* parent)
    : QWidget(parent), store_(store), host_(host)
{
    setObjectName(QStringLiteral("CompletedRunsPage"));
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    // The builders add to the layout from top to bottom in this order. They must all run before
    // the dates are set, resetResult() is called and the signals are connected, since these use
    // the widgets the builders create.
    buildFilters(top, schedules);
    buildCommands(top);
    buildLists(top);
    buildProgress(top);
    buildReportMenu();

    // The start-up preset: yesterday 00:00:00 to now.
    const QDateTime now = fromDayCount(host_.now());
    dtDate1->setDate(now.date().addDays(-1));
    dtTime1->setTime(QTime(0, 0));
    dtDate2->setDate(now.date());
    dtTime2->setTime(now.time());
    resetResult();

    connect(tbSelSched, &QPushButton::clicked, this, &CompletedRunsPage::tbSelSchedClick);
    connect(AdvGlowButton44, &QPushButton::clicked, this, [this] { AdvGlowButton44Click(0); });
    connect(AdvGlowButton45, &QPushButton::clicked, this, [this] { AdvGlowButton44Click(1); });
    connect(AdvGlowButton46, &QPushButton::clicked, this, [this] { AdvGlowButton44Click(2); });
    connect(btDelSelSched, &QPushButton::clicked, this, &CompletedRunsPage::btDelSelSchedClick);
    connect(btReport, &QPushButton::clicked, this,
            [this] { pmReport->popup(btReport->mapToGlobal(QPoint(8, btReport->height()))); });
    connect(lvRaces, &QTreeWidget::itemSelectionChanged, this, &CompletedRunsPage::lvRacesClick);
    // The second argument is ignored because TeItem16Click() has already set the bar's range from
    // the number of checked runs.
    connect(&reader_, &CheckedRunsReader::progress, this, [this](int done, int) { pbRep->setValue(done); });
    connect(&reader_, &CheckedRunsReader::finished, this, &CompletedRunsPage::checkedRunsRead);
}

// The period, object and schedule of the choice and its grouping.
void CompletedRunsPage::buildFilters(QVBoxLayout* top, QComboBox* schedules)
{
    auto* filters = new QGridLayout;
    dtDate1 = new QDateEdit(this);
    dtDate1->setObjectName(QStringLiteral("dtDate1"));
    dtDate1->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    dtTime1 = new QTimeEdit(this);
    dtTime1->setObjectName(QStringLiteral("dtTime1"));
    dtTime1->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    dtDate2 = new QDateEdit(this);
    dtDate2->setObjectName(QStringLiteral("dtDate2"));
    dtDate2->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    dtTime2 = new QTimeEdit(this);
    dtTime2->setObjectName(QStringLiteral("dtTime2"));
    dtTime2->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    filters->addWidget(pageLabel(this, "lbPeriodRaces", QStringLiteral("Период выборки:")), 0, 0, 1, 2);
    filters->addWidget(dtDate1, 1, 0);
    filters->addWidget(dtTime1, 1, 1);
    filters->addWidget(dtDate2, 2, 0);
    filters->addWidget(dtTime2, 2, 1);
    cbObj = new QComboBox(this);
    cbObj->setObjectName(QStringLiteral("cbObj"));
    // Index 0 is the entry for no particular object: filter() sets an object only for an index
    // above 0.
    cbObj->addItem(restr(133));
    filters->addWidget(pageLabel(this, "lbObjRaces", QStringLiteral("Объект выборки:")), 3, 0, 1, 2);
    filters->addWidget(cbObj, 4, 0, 1, 2);
    // The schedule list may be one that already sits on another form. It is then taken out of that
    // form's layout and moved here, after which this page is its parent and deletes it. With a
    // null pointer the page makes an empty list of its own.
    cbSched = schedules ? schedules : new QComboBox(this);
    if (QWidget* old = cbSched->parentWidget(); old && old->layout())
        old->layout()->removeWidget(cbSched);
    cbSched->setParent(this);
    filters->addWidget(pageLabel(this, "lbSchedRaces", QStringLiteral("Расписание выборки:")), 5, 0, 1, 2);
    filters->addWidget(cbSched, 6, 0, 1, 2);
    auto* group = new QGroupBox(QStringLiteral(" Группировать "), this);
    group->setObjectName(QStringLiteral("gbRaces"));
    auto* groupLayout = new QHBoxLayout(group);
    rbRaces = new QButtonGroup(this);
    rbRaces->setObjectName(QStringLiteral("rbRaces"));
    const char* names[] = {"rbRaces0", "rbRaces1", "rbRaces2"};
    const QString texts[] = {QStringLiteral("По времени"), QStringLiteral("По объекту"),
                             QStringLiteral("По расписанию")};
    // The button ids 0, 1 and 2 are cast straight to RunGrouping in filter(), so the order of the
    // captions must follow the order of that enum.
    for (int i = 0; i < 3; ++i) {
        auto* rb = new QRadioButton(texts[i], group);
        rb->setObjectName(QString::fromLatin1(names[i]));
        rbRaces->addButton(rb, i);
        groupLayout->addWidget(rb);
    }
    rbRaces->button(0)->setChecked(true);
    filters->addWidget(group, 7, 0, 1, 2);
    top->addLayout(filters);
}

void CompletedRunsPage::buildCommands(QVBoxLayout* top)
{
    auto* commands = new QGridLayout;
    tbSelSched = pageButton(this, "tbSelSched", QStringLiteral("Выборка"));
    btReport = pageButton(this, "btReport", QStringLiteral("Отчет"));
    AdvGlowButton44 = pageButton(this, "AdvGlowButton44", QStringLiteral("Выделить все"));
    AdvGlowButton45 = pageButton(this, "AdvGlowButton45", QStringLiteral("Отменить выделение всех"));
    AdvGlowButton46 = pageButton(this, "AdvGlowButton46", QStringLiteral("Инвертировать выделение всех"));
    btDelSelSched = pageButton(this, "btDelSelSched", QStringLiteral("Удалить выбранные расписания"));
    commands->addWidget(tbSelSched, 0, 0);
    commands->addWidget(btReport, 0, 1);
    commands->addWidget(AdvGlowButton44, 1, 0);
    commands->addWidget(AdvGlowButton45, 1, 1);
    commands->addWidget(AdvGlowButton46, 2, 0);
    commands->addWidget(btDelSelSched, 2, 1);
    top->addLayout(commands);
}

// The runs, the figures of the chosen one and its points.
void CompletedRunsPage::buildLists(QVBoxLayout* top)
{
    // Both reads report their start, end and failure to this one note, so it has to exist before
    // the first choice or click.
    note_ = new ReadNote(this);
    note_->watch(listRead_);
    note_->watch(runRead_);
    lbRead = note_->label();
    top->addWidget(lbRead);
    auto* split = new QSplitter(Qt::Vertical, this);
    lvRaces = new QTreeWidget(split);
    lvRaces->setObjectName(QStringLiteral("lvRaces"));
    lvRaces->setRootIsDecorated(false);
    lvRaces->setHeaderLabels({QStringLiteral("Объект"), QStringLiteral("Расписание"), QStringLiteral("Постановка"),
                              QStringLiteral("Снятие")});
    // The first element names std::pair so that the type of the whole list can be deduced; the
    // plain braces after it rely on that.
    for (auto [c, w] : {std::pair{0, 130}, {1, 130}, {2, 160}, {3, 160}})
        lvRaces->setColumnWidth(c, w);
    auto* result = new QWidget(split);
    auto* grid = new QGridLayout(result);
    grid->setContentsMargins(0, 0, 0, 0);
    const QStringList captions = runLabelCaptions();
    // Twelve is a fixed count here, in resetResult() and in showRun(). The caption, reset and
    // value lists are indexed without a check, so each must hold at least 12 texts. The object
    // names count from 1: n = 0 gives lbSched_1 for the caption and lbSched1 for the value.
    for (int n = 0; n < 12; ++n) {
        captionLabels[n] = new QLabel(captions[n], result);
        captionLabels[n]->setObjectName(QStringLiteral("lbSched_%1").arg(n + 1));
        valueLabels[n] = new QLabel(result);
        valueLabels[n]->setObjectName(QStringLiteral("lbSched%1").arg(n + 1));
        valueLabels[n]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(captionLabels[n], n, 0);
        grid->addWidget(valueLabels[n], n, 1);
    }
    lvRacPoints = new QTreeWidget(split);
    lvRacPoints->setObjectName(QStringLiteral("lvRacPoints"));
    lvRacPoints->setRootIsDecorated(false);
    lvRacPoints->setHeaderLabels({restr(37), restr(38), restr(39), restr(40)});
    for (auto [c, w] : {std::pair{0, 130}, {1, 70}, {2, 80}, {3, 300}})
        lvRacPoints->setColumnWidth(c, w);
    top->addWidget(split, 1);
}

void CompletedRunsPage::buildProgress(QVBoxLayout* top)
{
    paRep = new QFrame(this);
    paRep->setObjectName(QStringLiteral("paRep"));
    paRep->setFrameShape(QFrame::StyledPanel);
    auto* repLayout = new QVBoxLayout(paRep);
    repLayout->addWidget(pageLabel(this, "lbRep", QStringLiteral("Обработка данных. Пожалуйста, подождите...")));
    pbRep = new QProgressBar(paRep);
    pbRep->setObjectName(QStringLiteral("pbRep"));
    repLayout->addWidget(pbRep);
    top->addWidget(paRep);
    paRep->hide();
}

// The report menu: one or all chosen runs, to Excel, the printer or CSV.
void CompletedRunsPage::buildReportMenu()
{
    pmReport = new QMenu(this);
    pmReport->setObjectName(QStringLiteral("pmReport"));
    QMenu* one = pmReport->addMenu(QStringLiteral("Отчет по одному выбранному расписанию"));
    one->setObjectName(QStringLiteral("pmReportOne"));
    QMenu* all = pmReport->addMenu(QStringLiteral("Отчет по всем выбранным расписаниям"));
    all->setObjectName(QStringLiteral("pmReportAll"));
    const char* oneNames[] = {"CustomItem19", "CustomItem20", "CSV3"};
    const char* allNames[] = {"CustomItem21", "CustomItem22", "CSV4"};
    const QString itemTexts[] = {QStringLiteral("Экспорт в Excel"), QStringLiteral("Вывод на печать"),
                                 QStringLiteral("Сохранить в CSV-файл")};
    // The loop index is the tag that sendReport() switches on, so the names and texts in the three
    // arrays must stay in the order of its cases.
    for (int tag = 0; tag < 3; ++tag) {
        QAction* a = one->addAction(itemTexts[tag]);
        a->setObjectName(QString::fromLatin1(oneNames[tag]));
        connect(a, &QAction::triggered, this, [this, tag] { CustomItem19Click(tag); });
        QAction* b = all->addAction(itemTexts[tag]);
        b->setObjectName(QString::fromLatin1(allNames[tag]));
        connect(b, &QAction::triggered, this, [this, tag] { TeItem16Click(tag); });
    }
}

// Replaces the objects but keeps the user's choice where its text is still in the new list;
// otherwise the first entry is chosen. Signals are held back so that the refill does not look like
// a choice. The first item passed never restricts the runs, because filter() skips index 0.
void CompletedRunsPage::setObjectItems(const QStringList& items)
{
    const QSignalBlocker quiet(cbObj);
    const QString before = cbObj->currentText();
    cbObj->clear();
    cbObj->addItems(items.isEmpty() ? QStringList{restr(133)} : items);
    const int again = cbObj->findText(before);
    cbObj->setCurrentIndex(again >= 0 ? again : 0);
}

// Turns the fields into the query's conditions. An index of 0 or -1 in either list leaves that
// condition at its default. The schedule's id is taken from the item's data, so a list handed to
// the constructor must carry the ids there.
RunFilter CompletedRunsPage::filter() const
{
    RunFilter f;
    f.from = pickedMoment(dtDate1, dtTime1);
    f.to = pickedMoment(dtDate2, dtTime2);
    if (cbObj->currentIndex() > 0) {
        bool ok = false;
        // The id is the part of the text before the first colon: "17: Truck" gives 17. A text that
        // does not start with a number leaves the object condition unset.
        const qint32 id = cbObj->currentText().section(u':', 0, 0).trimmed().toInt(&ok);
        if (ok)
            f.idObj = id;
    }
    if (cbSched->currentIndex() > 0)
        f.idSchedule = cbSched->currentData().toLongLong();
    // checkedId() is -1 when no button is checked; the maximum turns that into grouping 0.
    f.grouping = RunGrouping(std::max(0, rbRaces->checkedId()));
    return f;
}

void CompletedRunsPage::tbSelSchedClick()
{
    {
        // Clearing a list with a selected row would otherwise emit itemSelectionChanged and run
        // lvRacesClick() halfway through the change.
        const QSignalBlocker quiet(lvRaces);
        lvRaces->clear();
    }
    listed_.clear();
    // The run clicked in the list that goes is not shown.
    runRead_.stop();
    note_->ended(runRead_);
    // filter() is evaluated here, before the job starts, so the worker never touches the widgets
    // and later edits of the fields do not alter a read under way. The worker makes its own store
    // on the connection it is given instead of using store_.
    listRead_.start(
        host_.runsConnection(),
        [f = filter()](const DatabaseConnection& db, QString* error) {
            RunReportStore store(db);
            QVector<CompletedRun> runs = store.selectRaces(f);
            *error = store.lastError();
            return runs;
        },
        [this](QVector<CompletedRun> runs) {
            note_->ended(listRead_);
            showRuns(std::move(runs));
        },
        [this](const QString& error, bool busy) {
            host_.statusLine(note_->failed(listRead_, QStringLiteral("Завершенные расписания"), error, busy));
        });
    note_->started(listRead_);
}

// Rows and listed_ are filled from the same sequence, and the handlers go from row i to
// listed_[i]. Sorting or removing rows in the widget alone would make a click or a deletion hit
// the wrong run.
void CompletedRunsPage::showRuns(QVector<CompletedRun> runs)
{
    const QSignalBlocker quiet(lvRaces);
    lvRaces->clear();
    listed_ = std::move(runs);
    for (const CompletedRun& r : listed_) {
        auto* item = new QTreeWidgetItem(
            QStringList{r.nameObj, r.nameSchedule, runDateTimeText(r.start) + QStringLiteral(": ") + r.userStart,
                        runDateTimeText(r.stop) + QStringLiteral(": ") + r.userStop});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        lvRaces->addTopLevelItem(item);
    }
}

// Tag 0 checks every row, 1 unchecks every row, 2 inverts each one.
void CompletedRunsPage::AdvGlowButton44Click(int tag)
{
    for (int i = 0; i < lvRaces->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvRaces->topLevelItem(i);
        const bool checked = item->checkState(0) == Qt::Checked;
        const bool want = tag == 0 ? true : tag == 1 ? false : !checked;
        item->setCheckState(0, want ? Qt::Checked : Qt::Unchecked);
    }
}

// The right to delete is asked before the confirmation, and a refusal of either leaves everything
// as it is. With no row checked nothing is written and the list is just read again.
void CompletedRunsPage::btDelSelSchedClick()
{
    if (!host_.mayDelete())
        return;
    if (!host_.confirmDelete())
        return;
    QVector<qint64> ids;
    for (int i = 0; i < lvRaces->topLevelItemCount() && i < listed_.size(); ++i)
        if (lvRaces->topLevelItem(i)->checkState(0) == Qt::Checked)
            ids << listed_[i].id;
    if (ids.isEmpty()) {
        tbSelSchedClick();
        return;
    }
    // The list is read again once the deletion has landed (it may wait for
    // a table another workstation holds).
    writes_.post(
        host_.runsConnection(),
        [ids](const DatabaseConnection& db, QString* error) {
            RunReportStore store(db);
            const int deleted = store.deleteRuns(ids);
            if (deleted < 0)
                *error = store.lastError();
            return deleted;
        },
        [this](int, const QString& error) {
            if (!error.isEmpty())
                host_.statusLine(QStringLiteral("Завершенные расписания не удалены: ") + error);
            // The list is read again after a failure too, so it shows what the database really
            // holds. No new read is started while the program is closing.
            if (!programClosing())
                tbSelSchedClick();
        });
}

// Empties the figures before another run is read, so that they never stand beside the wrong row.
// reportRun_ and the header lines keep their old values, but the empty point list makes
// CustomItem19Click() refuse a report from them.
void CompletedRunsPage::resetResult()
{
    const QStringList reset = resetRunLabels();
    for (int n = 0; n < 12; ++n)
        valueLabels[n]->setText(reset[n]);
    lvRacPoints->clear();
}

void CompletedRunsPage::lvRacesClick()
{
    resetResult();
    QTreeWidgetItem* item = lvRaces->currentItem();
    const int row = item ? lvRaces->indexOfTopLevelItem(item) : -1;
    if (row < 0 || row >= listed_.size()) {
        // Without a valid row a read still under way is stopped, or its answer would fill the
        // figures just emptied.
        runRead_.stop();
        note_->ended(runRead_);
        return;
    }
    // The run, its schedule, acknowledgements and positions are read on the
    // worker; the evaluation is shown when they arrive.
    const CompletedRun listed = listed_[row];
    // The row's data is copied into the callback because listed_ may be replaced before the answer
    // comes. The worker gets only the id and the settings, both taken now.
    runRead_.start(
        host_.runsConnection(),
        [id = listed.id, settings = host_.readSettings()](const DatabaseConnection& db, QString* error) {
            RunReportStore store(db);
            RunRead r;
            r.run = store.run(id);
            if (r.run)
                r.input = store.load(*r.run, settings, &r.problems);
            *error = r.run ? QString() : store.lastError();
            // For a run that was found the error has just been cleared, so ordinary problems do
            // not fail the read; showRun() reports them beside the figures. A locked table is the
            // exception: it becomes the error of the whole read, so incomplete figures are not
            // shown.
            for (const QString& p : r.problems)
                if (p.endsWith(lockedTableText()))
                    *error = lockedTableText();  // read again once the table is free
            return r;
        },
        [this, listed](const RunRead& r) {
            note_->ended(runRead_);
            showRun(listed, r);
        },
        [this](const QString& error, bool busy) {
            host_.statusLine(note_->failed(runRead_, QStringLiteral("Точки завершенного расписания"), error, busy));
        });
    note_->started(runRead_);
}

// Runs in the window after the read. If the run has been deleted since the list was filled, the
// message takes its id and object name from the list's copy, and the figures stay reset.
void CompletedRunsPage::showRun(const CompletedRun& listed, const RunRead& r)
{
    if (!r.run) {
        host_.statusLine(QStringLiteral("Завершенное расписание %1 (%2) больше не существует")
                             .arg(listed.id)
                             .arg(listed.nameObj));
        return;
    }
    for (const QString& p : r.problems)
        host_.statusLine(QStringLiteral("Отчет по расписанию: ") + p);
    // The answer is constant, so a copy takes the pointer to the host. It is set here and not in
    // the worker, which keeps the host's litre conversion out of the background read.
    RunEvaluationInput in = r.input;
    in.litres = &host_;
    reportRun_ = evaluateRun(in, RunCounting::SingleRun);
    const QStringList labels = runLabels(in, reportRun_);
    for (int n = 0; n < 12; ++n)
        valueLabels[n]->setText(labels[n]);
    // Row i takes its colours from point i, so runPointRows() must give one row per point in the
    // same order.
    const QList<QStringList> rows = runPointRows(reportRun_);
    for (int i = 0; i < rows.size(); ++i) {
        auto* p = new QTreeWidgetItem(rows[i]);
        const auto [background, text] = statusColours(reportRun_.run.points[i].status);
        for (int c = 0; c < 4; ++c) {
            p->setBackground(c, background);
            p->setForeground(c, text);
        }
        lvRacPoints->addTopLevelItem(p);
    }
    reportHeaderLines_ = runHeaderLines(labels);
}

// Takes the texts back from the shown list, so the report has the same points and wording as the
// screen.
ReportGrid CompletedRunsPage::singleRunGrid() const
{
    QList<QStringList> rows;
    for (int i = 0; i < lvRacPoints->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lvRacPoints->topLevelItem(i);
        rows.append({item->text(0), item->text(1), item->text(2), item->text(3)});
    }
    return runPointsGrid(rows);
}

// The colours come from reportRun_ while the texts come from the list; showRun() fills both, so
// they belong to the same run. The count is one more than the points: 5 points ask for 6 rows.
QVector<std::pair<QColor, QColor>> CompletedRunsPage::singleRunColours() const
{
    return runRowColours(reportRun_, lvRacPoints->topLevelItemCount() + 1);
}

// The print and the sheet are made from the same header, grid and colours, so the two outputs
// agree.
TextReport CompletedRunsPage::singleRunPrint() const
{
    return runPrint(reportHeaderLines_, singleRunGrid(), singleRunColours());
}

SheetBlock CompletedRunsPage::singleRunSheet() const
{
    return runSheet(reportHeaderLines_, singleRunGrid(), singleRunColours());
}

QString CompletedRunsPage::excelPath() const
{
    return newReportXlsxPath(output_->exportsFolder());
}

// The file is opened only once it has been written completely; a failure is reported with the
// writer's own text. output_ is used without a check, so callers must have tested it.
void CompletedRunsPage::writeSheet(const SheetBlock& block)
{
    const QString path = excelPath();
    QString error;
    if (!writeXlsx(path, block, &error)) {
        output_->exportFailed(error);
        return;
    }
    output_->openFile(path);
}

// One of a report's outputs by the menu item's tag: 2 the CSV file, 1 the
// print preview, 0 the Excel file.
template <class Print, class Sheet>
void CompletedRunsPage::sendReport(int tag, const QStringList& headerLines, const ReportGrid& grid, bool withHeader,
                                   const Print& print, const Sheet& sheet)
{
    // The print and the sheet come as callables so that only the chosen one is built. The CSV uses
    // the grid directly, and an empty file name ends it without a message. An unknown tag does
    // nothing.
    switch (tag) {
    case 2: {
        const QString path = output_->chooseCsvFile();
        if (path.isEmpty())
            return;
        QString error;
        if (!export_tocsv(path, headerLines, grid, withHeader, &error))
            output_->exportFailed(error);
        else
            output_->csvSaved(path);
        return;
    }
    case 1:
        output_->showReport(print());
        return;
    case 0:
        writeSheet(sheet());
        return;
    default:
        return;
    }
}

// Both tests on the lists are needed. A new choice clears the rows but leaves the old points
// showing, so points alone do not prove that a run is selected; a selected run still being read
// has no points yet.
void CompletedRunsPage::CustomItem19Click(int tag)
{
    if (!output_ || !lvRaces->currentItem() || lvRacPoints->topLevelItemCount() == 0)
        return;
    sendReport(tag, reportHeaderLines_, singleRunGrid(), true, [this] { return singleRunPrint(); },
               [this] { return singleRunSheet(); });
}

// Starts the report on all checked runs; the output follows in checkedRunsRead(). While one
// request is waiting a second is ignored, and when the reader declines, the page stays unchanged.
void CompletedRunsPage::TeItem16Click(int tag)
{
    if (awaitingRuns_)
        return;
    // The checked runs, taken before anything else can change the list.
    QVector<qint64> ids;
    for (int i = 0; i < lvRaces->topLevelItemCount() && i < listed_.size(); ++i)
        if (lvRaces->topLevelItem(i)->checkState(0) == Qt::Checked)
            ids << listed_[i].id;
    if (!reader_.read(ids, host_.readSettings(), host_.runsConnection()))
        return;
    // The flag is set only once the reader has accepted the job. The answer must therefore come
    // after this method returns: checkedRunsRead() drops one that arrives while the flag is false.
    awaitingRuns_ = true;
    // The chosen output is remembered because the answer does not carry it.
    reportTag_ = tag;
    // A QProgressBar with the range 0 to 0 shows endless motion instead of a value, so the upper
    // end is at least 1. Three runs give 0 to 3.
    pbRep->setRange(0, std::max(1, int(ids.size())));
    pbRep->setValue(0);
    paRep->show();
    // The report cannot be asked for again, nor the runs deleted, until
    // the answer.
    btReport->setEnabled(false);
    btDelSelSched->setEnabled(false);
}

// Safe to call when nothing is waiting: it then does nothing. Otherwise the flag is cleared along
// with the reader's stop, so an answer already on its way is ignored.
void CompletedRunsPage::cancelCheckedRuns()
{
    if (!awaitingRuns_)
        return;
    reader_.stop();
    endReading();
}

// Undoes what TeItem16Click() set up, for an answer and for a cancellation alike.
void CompletedRunsPage::endReading()
{
    awaitingRuns_ = false;
    paRep->hide();
    btReport->setEnabled(true);
    btDelSelSched->setEnabled(true);
}

void CompletedRunsPage::checkedRunsRead(const CheckedRunsAnswer& answer)
{
    if (!awaitingRuns_)
        return;  // cancelled meanwhile
    // Comes before the tests below, so the buttons return and the progress panel goes on every way
    // out, errors included.
    endReading();
    if (programClosing() || answer.stopped)
        return;  // the program is ending, or the reading was stopped
    if (!answer.error.isEmpty()) {
        host_.statusLine(QStringLiteral("Отчет по расписаниям: нет соединения с базой: ") + answer.error);
        return;
    }
    sgReport_ = ReportGrid();
    sgReport_.columns = 11;
    sgReport_.addRow(checkedRunsTitle());
    int number = 0;
    // Only runs still found get a row and a number. If the second of three has been deleted, the
    // first and third are numbered 1 and 2, and the missing one is named in the status line. Each
    // row is evaluated with the CheckedRuns counting, not the SingleRun one of showRun().
    for (const CheckedRunRead& r : answer.runs) {
        if (!r.found) {
            host_.statusLine(QStringLiteral("Завершенное расписание %1 больше не существует").arg(r.id));
            continue;
        }
        for (const QString& p : r.problems)
            host_.statusLine(QStringLiteral("Отчет по расписаниям: ") + p);
        RunEvaluationInput in = r.input;
        in.litres = &host_;
        sgReport_.addRow(checkedRunRow(++number, in, evaluateRun(in, RunCounting::CheckedRuns)));
    }
    // With no run left the table still gets one empty row under its title.
    if (number == 0)
        sgReport_.addRow(QStringList());
    if (!output_)
        return;
    // This table has no header lines, so an empty list is passed and the CSV is told to leave them
    // out.
    sendReport(reportTag_, QStringList(), sgReport_, false, [this] { return checkedRunsPrint(); },
               [this] { return checkedRunsSheet(); });
}

TextReport CompletedRunsPage::checkedRunsPrint() const
{
    // The namespace is needed because the member of the same name hides the free function that
    // takes the grid.
    return corvane::checkedRunsPrint(sgReport_);
}

SheetBlock CompletedRunsPage::checkedRunsSheet() const
{
    return plainSheet(sgReport_);
}

}  // namespace corvane
