#pragma once
// The directory of schedule groups: add, rename and delete (after a
// question) rows of schedule_groups; the list is read again on every show,
// on a worker with a connection of its own (WindowRead): the dialog says
// that it reads, and why the list is empty when the read gave up behind a
// table another workstation holds or failed.
#include "data/log_sink.h"
#include "data/window_read.h"
#include "data/windows/read_note.h"

#include <QDialog>

#include <functional>

class QLabel;
class QTreeWidget;

namespace corvane {

class ConnectionSource;
class MessageBalloon;
class ScheduleStore;
class TfmAddGrp;

class TfmScheduleGroup : public QDialog {
    Q_OBJECT
public:
    explicit TfmScheduleGroup(QWidget* parent = nullptr);

    // `connections`: where the list's read takes its connection; `log`: the
    // status log, told when the list could not be read.
    void setup(ScheduleStore* store, MessageBalloon* balloon, TfmAddGrp* prompt,
               ConnectionSource* connections = nullptr, LogSink log = {});

    // Starts reading the groups; the list is filled when they arrive.
    void refresh_lv();
    WindowRead& listRead() { return read_; }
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
    void groupsChanged();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    qint32 selectedId(QString* name = nullptr) const;
    void report(const QString& what);

    ScheduleStore* store_ = nullptr;
    MessageBalloon* balloon_ = nullptr;
    TfmAddGrp* prompt_ = nullptr;
    ConnectionSource* connections_ = nullptr;
    LogSink log_;
    WindowRead read_;
    ReadNote* note_ = nullptr;
};

}  // namespace corvane
