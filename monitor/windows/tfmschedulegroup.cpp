/*
 * Lists the schedule groups and lets the user add, rename and delete them, with the store used
 * only inside callbacks handed to the reader and the writer. Showing the dialog starts a read,
 * whose result fills the list. A click gathers its input first and then posts a write through
 * change(); the completion callback reports a failure, starts a new read if the dialog is visible
 * and emits groupsChanged(). setup() has to come before the first show, since without a connection
 * source the list stays empty and the actions return early.
 */
#include "monitor/windows/tfmschedulegroup.h"

#include "monitor/schedule_store.h"
#include "monitor/windows/tfmaddgrp.h"
#include "platform/worker_call.h"
#include "shell/language.h"
#include "shell/message_balloon.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace corvane {

TfmScheduleGroup::TfmScheduleGroup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmScheduleGroup"));
    setWindowTitle(QStringLiteral("Справочник групп расписаний"));
    resize(420, 360);
    auto* column = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto button = [this, bar](const char* name, const QString& text, const QString& hint) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        // Push buttons in a QDialog are auto-default otherwise, and Enter could then press one of
        // them.
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    connect(button("btAddGroup", QStringLiteral("Добавить"), QStringLiteral("Добавить новую группу")),
            &QPushButton::clicked, this, &TfmScheduleGroup::addClick);
    connect(button("btEditGroup", QStringLiteral("Править"), QStringLiteral("Править выделенную группу")),
            &QPushButton::clicked, this, &TfmScheduleGroup::editClick);
    connect(button("btDelGroup", QStringLiteral("Удалить"), QStringLiteral("Удалить выделенную группу")),
            &QPushButton::clicked, this, &TfmScheduleGroup::delClick);
    bar->addStretch();
    connect(button("btSelAllSchedule", QStringLiteral("Закрыть"), QString()), &QPushButton::clicked, this,
            &QDialog::reject);
    column->addLayout(bar);
    lv = new QTreeWidget(this);
    lv->setObjectName(QStringLiteral("lv"));
    lv->setRootIsDecorated(false);
    lv->setHeaderLabels({QStringLiteral("#"), QStringLiteral("Группа")});
    note_ = new ReadNote(this);
    lbRead = note_->label();
    column->addWidget(lbRead);
    column->addWidget(lv);
    // The name goes in as the starting text and comes back changed only on acceptance. prompt_ is
    // looked up at call time, so this can be set before setup(); with no prompt it answers false,
    // and adding or renaming does nothing.
    askName = [this](QString& name) {
        if (!prompt_)
            return false;
        prompt_->edName->setText(name);
        if (prompt_->exec() != QDialog::Accepted)
            return false;
        name = prompt_->edName->text();
        return true;
    };
}

void TfmScheduleGroup::setup(MessageBalloon* balloon, TfmAddGrp* prompt, ConnectionSource* connections, LogSink log)
{
    balloon_ = balloon;
    prompt_ = prompt;
    connections_ = connections;
    log_ = std::move(log);
}

void TfmScheduleGroup::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    refresh_lv();
}

void TfmScheduleGroup::hideEvent(QHideEvent* e)
{
    // Only the read is stopped. Changes already posted stay with the writer, and their callback
    // skips the new read while the dialog is hidden.
    read_.stop();
    note_->ended(read_);
    QDialog::hideEvent(e);
}

void TfmScheduleGroup::refresh_lv()
{
    // Emptied at once, so an old row cannot be picked for renaming or deleting while the new read
    // runs.
    lv->clear();
    if (!connections_) {
        read_.stop();
        note_->ended(read_);
        return;
    }
    read_.start(
        connections_->connection(),
        [](const DatabaseConnection& db, QString* error) {
            // The store is built on the connection handed to this callback and lives only for this
            // read, so its error text is copied out before it goes.
            ScheduleStore store(db);
            QVector<ScheduleGroup> groups = store.groups();
            *error = store.lastError();
            return groups;
        },
        [this](const QVector<ScheduleGroup>& groups) {
            note_->ended(read_);
            lv->clear();
            for (const ScheduleGroup& g : groups) {
                auto* item = new QTreeWidgetItem(lv, {QString::number(g.id), g.name});
                // selectedId() takes the id from here, not from the displayed text.
                item->setData(0, Qt::UserRole, g.id);
            }
        },
        [this](const QString& error, bool busy) {
            logLine(log_, note_->failed(read_, QStringLiteral("Группы расписаний"), error, busy));
        });
    note_->started(read_);
}

// Returns 0 and leaves name untouched when no row is current; callers treat any id of 0 or less as
// no selection.
qint32 TfmScheduleGroup::selectedId(QString* name) const
{
    QTreeWidgetItem* item = lv->currentItem();
    if (!item)
        return 0;
    if (name)
        *name = item->text(1);
    return item->data(0, Qt::UserRole).toInt();
}

void TfmScheduleGroup::report(const QString& what, const QString& error)
{
    logLine(log_, what + QStringLiteral(": ") + error);
    if (balloon_)
        balloon_->ask(QString::fromUtf8(kTitleError), what + QStringLiteral(": ") + error, BalloonKind::Error,
                      BalloonButtons::Ok);
}

// Callers check connections_ first, as it is used here unchecked. The write runs later, so it has
// to own copies of what it needs, as the lambdas below do by capturing the id and name by value.
template <class Write>
void TfmScheduleGroup::change(const QString& notDone, Write write)
{
    writes_.post(
        connections_->connection(),
        [write = std::move(write)](const DatabaseConnection& db, QString* error) {
            ScheduleStore store(db);
            const bool ok = write(store);
            if (!ok)
                *error = store.lastError();
            return ok;
        },
        [this, notDone](bool ok, const QString& error) {
            if (!ok)
                report(notDone, error);
            // A failure has been reported by now; while the program closes, no new read starts and
            // no signal goes out.
            if (programClosing())
                return;
            if (isVisible())
                refresh_lv();
            // Emitted after a failed write as well, and also when the dialog is hidden.
            emit groupsChanged();
        });
}

void TfmScheduleGroup::addClick()
{
    if (!connections_)
        return;
    QString name;
    if (!askName(name) || name.isEmpty())
        return;
    // A result of 0 or less from addGroup() counts as failure.
    change(QStringLiteral("Группа не добавлена"), [name](ScheduleStore& store) { return store.addGroup(name) > 0; });
}

void TfmScheduleGroup::editClick()
{
    QString name;
    // The id is fixed before the prompt opens, so the rename goes to this group even if the list
    // is refilled meanwhile. The current name becomes the prompt's starting text.
    const qint32 id = selectedId(&name);
    if (!connections_ || id <= 0)
        return;
    if (!askName(name) || name.isEmpty())
        return;
    change(QStringLiteral("Группа не изменена"), [id, name](ScheduleStore& store) { return store.renameGroup(id, name); });
}

void TfmScheduleGroup::delClick()
{
    QString name;
    const qint32 id = selectedId(&name);
    // Deleting needs a confirmed answer, so without a balloon to ask with nothing is deleted.
    if (!connections_ || id <= 0 || !balloon_)
        return;
    const int answer = balloon_->ask(restr(1324), restr(1325) + name + QStringLiteral("\"?"),
                                     BalloonKind::Confirmation, BalloonButtons::YesNo);
    if (!MessageBalloon::confirmed(answer))
        return;
    change(QStringLiteral("Группа не удалена"), [id](ScheduleStore& store) { return store.deleteGroup(id); });
}

}  // namespace corvane
