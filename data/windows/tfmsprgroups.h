#pragma once
// The directory of object groups ("Справочник групп объектов"): the list
// `lb` of group names in id order, and add, edit, delete and close. Edit and
// delete act on the group of the selected line (by its id); without a
// selected line they do nothing. Names go through the name dialog.
#include "data/group_row.h"
#include "shell/database_connection.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QVector>

#include <functional>

class QListWidget;
class QPushButton;

namespace corvane {

class TfmAddGrpObj;

class TfmSprGroups : public QDialog {
    Q_OBJECT
public:
    explicit TfmSprGroups(QWidget* parent = nullptr);

    // The connection in use (none: the directory does nothing); it outlives
    // the directory or is unset first.
    void setDatabase(const DatabaseConnection* db) { m_db = db; }
    // The program's name dialog; without it the directory makes its own.
    void setNameDialog(TfmAddGrpObj* dialog) { m_nameDialog = dialog; }
    // How the name dialog is shown (exec by default); returns its result.
    void setNameDialogRunner(std::function<int(TfmAddGrpObj&)> run) { m_runName = std::move(run); }

    // Refills `lb`; false (list unchanged) when the groups cannot be read.
    bool refresh_groups();
    const QVector<GroupRow>& groups() const { return m_groups; }
    QListWidget* lb() const { return m_lb; }

    void btAddClick();
    void btEditClick();
    void btDeleteClick();

signals:
    // A statement failed (for the application-wide handler); with nothing
    // connected the text goes to the debug output.
    void errorRaised(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;

private:
    TfmAddGrpObj& nameDialog();
    int runNameDialog();
    // The group of the selected line, or null.
    const GroupRow* selectedGroup() const;
    void report(const QString& text);

    QListWidget* m_lb;
    QVector<GroupRow> m_groups;
    const DatabaseConnection* m_db = nullptr;
    TfmAddGrpObj* m_nameDialog = nullptr;
    TfmAddGrpObj* m_ownNameDialog = nullptr;
    std::function<int(TfmAddGrpObj&)> m_runName;
};

}  // namespace corvane
