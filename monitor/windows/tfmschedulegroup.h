#pragma once
// The directory of schedule groups: add, rename and delete (after a
// question) rows of schedule_groups; the list is read again on every show,
// on a worker with a connection of its own (WindowRead): the dialog says
// that it reads, and why the list is empty when the read gave up behind a
// table another workstation holds or failed. The changes are written on a
// worker of their own (WindowWrite) in the order they were made; one that
// waits for a held table lands once the table is free, the list is then
// read again and groupsChanged() told.
#include "data/log_sink.h"
#include "data/window_read.h"
#include "data/window_write.h"
#include "data/windows/read_note.h"

#include <QDialog>

#include <functional>

class QLabel;
class QTreeWidget;

namespace corvane {

class ConnectionSource;
class MessageBalloon;
class TfmAddGrp;

class TfmScheduleGroup : public QDialog {
    Q_OBJECT
public:
    explicit TfmScheduleGroup(QWidget* parent = nullptr);

    // `connections`: where the list's read and the changes take their
    // connection (none: the dialog does nothing); `log`: the status log,
    // told when the list could not be read.
    void setup(MessageBalloon* balloon, TfmAddGrp* prompt, ConnectionSource* connections, LogSink log = {});

    // Starts reading the groups; the list is filled when they arrive.
    void refresh_lv();
    WindowRead& listRead() { return read_; }
    WindowWrite& writes() { return writes_; }
    void addClick();
    void editClick();
    void delClick();

    QTreeWidget* lv = nullptr;
    // Over the list: "reading", or why the list is empty.
    QLabel* lbRead = nullptr;
    // Asks for a name (the prompt's text starts as given); the name prompt
    // by default.
    std::function<bool(QString& name)> askName;

signals:
    // A change has landed (or failed) and the list is being read again.
    void groupsChanged();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    qint32 selectedId(QString* name = nullptr) const;
    void report(const QString& what, const QString& error);
    // Writes with a store of its own on the writer (`write(store)` true when
    // it went well); once it has landed a failure is reported (`notDone`),
    // the list is read again and groupsChanged() told.
    template <class Write>
    void change(const QString& notDone, Write write);

    MessageBalloon* balloon_ = nullptr;
    TfmAddGrp* prompt_ = nullptr;
    ConnectionSource* connections_ = nullptr;
    LogSink log_;
    WindowRead read_;
    WindowWrite writes_{QStringLiteral("schedule_groups_write"),
                        QStringLiteral("изменения справочника групп расписаний не записаны")};
    ReadNote* note_ = nullptr;
};

}  // namespace corvane
