#pragma once
// The directory of schedule groups: add, rename and delete (after a
// question) rows of schedule_groups; the list is read again on every show.
#include <QDialog>

#include <functional>

class QTreeWidget;

namespace corvane {

class MessageBalloon;
class ScheduleStore;
class TfmAddGrp;

class TfmScheduleGroup : public QDialog {
    Q_OBJECT
public:
    explicit TfmScheduleGroup(QWidget* parent = nullptr);

    void setup(ScheduleStore* store, MessageBalloon* balloon, TfmAddGrp* prompt);

    void refresh_lv();
    void addClick();
    void editClick();
    void delClick();

    QTreeWidget* lv = nullptr;
    // Asks for a name (the prompt's text starts as given); the name prompt
    // by default.
    std::function<bool(QString& name)> askName;

signals:
    void groupsChanged();

protected:
    void showEvent(QShowEvent* e) override;

private:
    qint32 selectedId(QString* name = nullptr) const;
    void report(const QString& what);

    ScheduleStore* store_ = nullptr;
    MessageBalloon* balloon_ = nullptr;
    TfmAddGrp* prompt_ = nullptr;
};

}  // namespace corvane
