#pragma once
// The directory of object groups ("Справочник групп объектов"): the list
// `lb` of group names in id order, and add, edit, delete and close. Edit and
// delete act on the group of the selected line (by its id); without a
// selected line they do nothing. Names go through the name dialog.
//
// The directory only asks and shows: its store reads and writes the groups
// on a worker of its own and answers with signals. While a request runs the
// add, edit and delete buttons wait; a close asked while a change is being
// written waits for it (whoever opened the directory reads the groups right
// after), except the program's end, which closes it at once; and a list
// read that answers after the directory was closed is not shown.
#include "data/group_row.h"

#include <QDialog>
#include <QVector>

#include <functional>

class QListWidget;
class QPushButton;

namespace corvane {

class ConnectionSource;
class ObjectDirectoryStore;
class TfmAddGrpObj;

class TfmSprGroups : public QDialog {
    Q_OBJECT
public:
    explicit TfmSprGroups(QWidget* parent = nullptr);

    // Where the store takes its connection's parameters at each request
    // (none: the directory does nothing); it outlives the directory or is
    // unset first.
    void setConnections(ConnectionSource* connections) { m_connections = connections; }
    // The program's name dialog; without it the directory makes its own.
    void setNameDialog(TfmAddGrpObj* dialog) { m_nameDialog = dialog; }
    // How the name dialog is shown (exec by default); returns its result.
    void setNameDialogRunner(std::function<int(TfmAddGrpObj&)> run) { m_runName = std::move(run); }

    // Asks for the groups anew; false when there is nothing to ask. `lb` is
    // refilled when they have been read (listShown); when they cannot be
    // read the error is reported and the list stays as it is.
    bool refresh_groups();
    const QVector<GroupRow>& groups() const { return m_groups; }
    QListWidget* lb() const { return m_lb; }
    ObjectDirectoryStore& store() const { return *m_store; }

    void btAddClick();
    void btEditClick();
    void btDeleteClick();

    void done(int result) override;

signals:
    // A statement failed (for the application-wide handler); with nothing
    // connected the text goes to the debug output.
    void errorRaised(const QString& text);
    // A read has answered: `ok` the list shows it, else it was reported.
    void listShown(bool ok);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    TfmAddGrpObj& nameDialog();
    int runNameDialog();
    // The group of the selected line, or null.
    const GroupRow* selectedGroup() const;
    void report(const QString& text);
    void groupsRead(bool ok, const QVector<GroupRow>& groups, const QString& error);
    void groupChanged(const QString& error);
    void answered();
    void showWaiting();

    QListWidget* m_lb;
    QVector<QPushButton*> m_changeButtons;
    QVector<GroupRow> m_groups;
    ConnectionSource* m_connections = nullptr;
    TfmAddGrpObj* m_nameDialog = nullptr;
    TfmAddGrpObj* m_ownNameDialog = nullptr;
    std::function<int(TfmAddGrpObj&)> m_runName;
    ObjectDirectoryStore* m_store;
    // The store answers in the order it was asked: this many of the answers
    // to come were asked before a close and are not shown.
    int m_dropped = 0;
    int m_closeResult = -1;  // a close waiting for the change being written
};

}  // namespace corvane
