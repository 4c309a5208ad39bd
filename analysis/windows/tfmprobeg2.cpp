/*
 * Recomputes the odometers of the ticked rows as a chain of single requests. startRecalculation()
 * resets the run's state and calls askNext(), which hands one object to store_ and returns; the
 * answer enters recalculated(), which updates object and row and calls askNext() again until no
 * ticked row is left. ticket_ ties a request to its answer and marks a run in progress. A row's
 * index in lvObjects doubles as its index in allObjects, an order set up by fillRows(), so the
 * host has to be set before the window is shown. recalculate() and runForPlanner() wrap the same
 * chain in a waiting call.
 */
#include "analysis/windows/tfmprobeg2.h"
#include "platform/worker_call.h"

#include "shell/drawing.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The tag comes back as the argument of checkButtonClick(), so it has to match the cases there.
QToolButton* smallButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon, int tag)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setProperty("Tag", tag);
    return b;
}

}  // namespace

TfmProbeg2::TfmProbeg2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmProbeg2"));
    setWindowTitle(QStringLiteral("Перерасчет пробега по объектам"));
    auto* layout = new QVBoxLayout(this);
    lvObjects = new QTreeWidget(this);
    lvObjects->setObjectName(QStringLiteral("lvObjects"));
    lvObjects->setRootIsDecorated(false);
    lvObjects->setHeaderLabels({QStringLiteral("Группа"), QStringLiteral("Номер"), QStringLiteral("Имя"),
                                QStringLiteral("Пробег"), QStringLiteral("Последний расчет")});
    layout->addWidget(lvObjects, 1);

    paWait = new QFrame(this);
    paWait->setObjectName(QStringLiteral("paWait"));
    auto* wait = new QVBoxLayout(paWait);
    auto* waitText = new QLabel(QStringLiteral("Обработка данных. Пожалуйста, подождите..."), paWait);
    waitText->setObjectName(QStringLiteral("lbWait"));
    wait->addWidget(waitText);
    pbWait = new QProgressBar(paWait);
    pbWait->setObjectName(QStringLiteral("pbWait"));
    wait->addWidget(pbWait);
    paWait->hide();
    layout->addWidget(paWait);

    pa = new QFrame(this);
    pa->setObjectName(QStringLiteral("pa"));
    auto* buttons = new QHBoxLayout(pa);
    btAll = smallButton(pa, "btAll", QStringLiteral("Выделить все объекты"), QStyle::SP_DialogYesButton, 0);
    btNone = smallButton(pa, "btNone", QStringLiteral("Отменить выделение всех объектов"), QStyle::SP_DialogNoButton, 1);
    btInvert = smallButton(pa, "btInvert", QStringLiteral("Инвертировать выделение всех объектов"),
                           QStyle::SP_BrowserReload, 2);
    AdvGlowButton2 = new QPushButton(QStringLiteral("Пересчитать"), pa);
    AdvGlowButton2->setObjectName(QStringLiteral("AdvGlowButton2"));
    for (QToolButton* b : {btAll, btNone, btInvert}) {
        buttons->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, b] { checkButtonClick(b->property("Tag").toInt()); });
    }
    buttons->addStretch();
    buttons->addWidget(AdvGlowButton2);
    layout->addWidget(pa);
    connect(AdvGlowButton2, &QPushButton::clicked, this, [this] { startRecalculation(); });
    connect(&store_, &OdometerStore::recalculatedAndSaved, this, &TfmProbeg2::recalculated);
    // Row colours depend on the selection and the signal does not name the rows that changed, so
    // all of them are painted again.
    connect(lvObjects, &QTreeWidget::itemSelectionChanged, this, [this] {
        for (int i = 0; i < lvObjects->topLevelItemCount(); ++i)
            paintRow(i);
    });
    resize(640, 420);
}

void TfmProbeg2::showEvent(QShowEvent* event)
{
    fillRows();
    QDialog::showEvent(event);
}

void TfmProbeg2::fillRows()
{
    lvObjects->clear();
    if (!host_)
        return;
    const Objects& objects = host_->mileageObjects();
    const QHash<qint32, QString> groups = host_->groupNames();
    // No object is skipped here: paintRow() and askNext() take row i for object i. An id_group
    // missing from groups leaves the group cell empty.
    for (const all_obj& a : objects.allObjects) {
        const obj& o = a.obj;
        auto* item = new QTreeWidgetItem(lvObjects, {groups.value(o.id_group), QString::number(o.id_obj), o.name,
                                                     mileageText(o), mileageTimeText(o)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, o.active ? Qt::Checked : Qt::Unchecked);
    }
    for (int i = 0; i < lvObjects->topLevelItemCount(); ++i)
        paintRow(i);
}

// The colours follow the object's active flag, not the tick. An inactive object has white text on
// 0x004FFF; when selected, that colour moves to the text, so the row can still be told from a
// selected active one.
void TfmProbeg2::paintRow(int row)
{
    if (!host_)
        return;
    const Objects& objects = host_->mileageObjects();
    QTreeWidgetItem* item = lvObjects->topLevelItem(row);
    if (!item || !objects.valid(row))
        return;
    const bool active = objects.allObjects[size_t(row)].obj.active;
    const bool selected = item->isSelected();
    QColor back = active ? QColor(Qt::white) : bgrToColor(0x004FFF);
    QColor text = active ? QColor(Qt::black) : QColor(Qt::white);
    if (selected) {
        back = active ? bgrToColor(0x808080) : bgrToColor(0xC0C0C0);
        text = active ? QColor(Qt::white) : bgrToColor(0x004FFF);
    }
    for (int c = 0; c < lvObjects->columnCount(); ++c) {
        item->setBackground(c, back);
        item->setForeground(c, text);
    }
}

void TfmProbeg2::checkButtonClick(int tag)
{
    for (int i = 0; i < lvObjects->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvObjects->topLevelItem(i);
        // Any tag other than 0 and 1 inverts: rows ticked, clear, ticked become clear, ticked,
        // clear.
        const bool on = tag == 0 ? true : tag == 1 ? false : item->checkState(0) != Qt::Checked;
        item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
}

void TfmProbeg2::startRecalculation()
{
    // A second start during a run is ignored, as it would reset row_ and the outcome under the
    // answer still awaited.
    if (running())
        return;
    ok_ = true;
    failure_.clear();
    // Without a host the run still ends with the signal, since recalculate() learns the outcome
    // from it.
    if (!host_) {
        ok_ = false;
        failure_ = QStringLiteral("перерасчет пробега не подключен");
        emit recalculationFinished(ok_, failure_);
        return;
    }
    AdvGlowButton2->setEnabled(false);
    pbWait->setRange(0, lvObjects->topLevelItemCount());
    pbWait->setValue(0);
    paWait->show();
    // One before the first row, because askNext() steps forward before it looks at a row.
    row_ = -1;
    askNext();
}

void TfmProbeg2::askNext()
{
    ticket_ = 0;
    Objects& objects = host_->mileageObjects();
    const int n = lvObjects->topLevelItemCount();
    // row_ stays on the row asked for when the loop returns, and the next call goes on behind it.
    // With rows 0 and 2 of three ticked, the first call asks for row 0 (bar at 1), the second
    // passes row 1 and asks for row 2 (bar at 3), the third finds no row and finishes. Ticks are
    // read as a row is reached, so a change made during the run counts for the rows still ahead.
    for (++row_; row_ < n && objects.valid(row_); ++row_) {
        pbWait->setValue(row_ + 1);
        if (programClosing()) {
            // The program is ending: nothing more is asked or shown.
            emit recalculationFinished(false, QString());
            return;
        }
        QTreeWidgetItem* item = lvObjects->topLevelItem(row_);
        if (!item || item->checkState(0) != Qt::Checked)
            continue;
        const obj& o = objects.allObjects[size_t(row_)].obj;
        // Kept apart from row_, because the list may be different when the answer comes; the name
        // is for the error text.
        askedId_ = o.id_obj;
        askedName_ = o.name;
        ticket_ = store_.recalculateAndSave(host_->mileageConnection(), host_->mileageQuery(o), o);
        return;
    }
    finish();
}

void TfmProbeg2::recalculated(quint64 ticket, const MileageOutcome& out)
{
    // An answer that belongs to no current request is dropped; 0 stands for no run and never
    // matches.
    if (ticket == 0 || ticket != ticket_)
        return;
    // fail() and finish() both call the host, so a run that has lost it ends here with the signal
    // alone.
    if (!host_) {
        ticket_ = 0;
        emit recalculationFinished(false, QString());
        return;
    }
    if (!out.computed) {
        fail(out.error);
        return;
    }
    // The list of objects may have changed meanwhile: the result goes to
    // the asked object wherever it is now, and its row only while the row
    // still shows it.
    Objects& objects = host_->mileageObjects();
    // If row 4 was asked for object 70 but index 4 now holds object 12, object 70 is looked up by
    // id. Found at 2, it gets the result and the host is told, while the text of row 4 is left
    // alone. A negative index means the object is gone, and the run still goes on to the check of
    // the write.
    const int at = objects.valid(row_) && objects.allObjects[size_t(row_)].obj.id_obj == askedId_
                       ? row_
                       : objects.ind_from_id_obj(askedId_);
    if (at >= 0) {
        obj& o = objects.allObjects[size_t(at)].obj;
        applyRecalculation(o, out.result);
        if (at == row_)
            if (QTreeWidgetItem* item = lvObjects->topLevelItem(row_)) {
                item->setText(3, mileageText(o));
                item->setText(4, mileageTimeText(o));
            }
        host_->mileageChanged(at);
    }
    // Checked after the result was applied: when the write fails, the object and its row already
    // carry the new mileage.
    if (!out.saved.ok) {
        // Nothing more is sent after a write of unknown outcome.
        fail(out.saved.outcomeUnknown
                 ? QStringLiteral("Пробег объекта %1: связь с сервером потеряна во время записи в gps_objects, "
                                  "записан ли он, неизвестно (%2)")
                       .arg(askedName_, out.saved.error)
                 : out.saved.error);
        return;
    }
    askNext();
}

// Ends the run at the first failure; the remaining ticked rows are not asked for. The host is told
// while ticket_ is still set, so a start made from within mileageFailed() is ignored.
void TfmProbeg2::fail(const QString& error)
{
    host_->mileageFailed(error);
    ok_ = false;
    failure_ = error;
    finish();
}

// Common end of a completed and a failed run, so the host's vplan() is called after both. ticket_
// is cleared first: whoever handles the signal sees running() as false and can start again.
void TfmProbeg2::finish()
{
    ticket_ = 0;
    paWait->hide();
    AdvGlowButton2->setEnabled(true);
    host_->vplan();
    emit recalculationFinished(ok_, failure_);
}

bool TfmProbeg2::recalculate(QString* failure)
{
    bool ended = false;
    bool ok = false;
    QString error;
    // The lambda below writes to locals of this call. The connection goes with context, which is
    // destroyed before them, so a later run cannot reach them.
    QObject context;
    connect(this, &TfmProbeg2::recalculationFinished, &context, [&](bool done, const QString& why) {
        ended = true;
        ok = done;
        error = why;
    });
    // With no host or no ticked row the run ends inside this call, so the signal is connected
    // beforehand and the wait is skipped. If a run is already going, the start does nothing and
    // its end is awaited instead.
    startRecalculation();
    if (!ended && !waitForSignal(this, &TfmProbeg2::recalculationFinished, [&] { return ended; }))
        return false;  // the program is ending
    if (!ok && failure)
        *failure = error;
    return ok;
}

bool TfmProbeg2::runForPlanner(QString* error)
{
    pa->hide();
    // Qt hides a window when its flags change, so the flag is set before show() and taken back
    // after close().
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
    // Lets the window paint itself before the run begins.
    QCoreApplication::processEvents();
    const bool ok = recalculate(error);
    if (NestedWaits::givingUp())
        return false;  // the program is ending: nothing more is done here
    close();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    pa->show();
    return ok;
}

}  // namespace corvane
