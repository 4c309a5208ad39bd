#pragma once
// The groups of primitives: the list with a tick for the active ones, the
// buttons that add, rename, delete, save the editor into a group, load a
// group, export and import map files, the switch of the preset tables and
// the progress panel of an import.
#include <QDialog>

#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QWidget;

namespace corvane {

struct PrimitiveGroupRow;

class TfmGroupPrimitives : public QDialog {
    Q_OBJECT
public:
    explicit TfmGroupPrimitives(QWidget* parent = nullptr);

    QListWidget* lbGroups = nullptr;
    QPushButton* btAddGroup = nullptr;
    QPushButton* btDeleteGroup = nullptr;
    QPushButton* btRenameGroup = nullptr;
    QPushButton* TeButton3 = nullptr;  // "Закрыть"
    QPushButton* btSave = nullptr;
    QPushButton* btLoad = nullptr;
    QPushButton* btExport = nullptr;
    QPushButton* btImport = nullptr;
    QCheckBox* chTrans = nullptr;
    QWidget* panell = nullptr;  // "Подождите!!!"
    QLabel* label1 = nullptr;   // "Группа: -"
    QLabel* label2 = nullptr;   // "Примитив: -"
    QProgressBar* pbar1 = nullptr;
    QProgressBar* pbar2 = nullptr;

    // One row per group in id order, ticked when active; each row keeps its
    // group's id. No signals.
    void setGroups(const std::vector<PrimitiveGroupRow>& rows);
    // The id and name of the selected row; false when none is selected.
    bool selectedGroup(qint64* id, QString* name = nullptr) const;
    // The rows' names, in order.
    QStringList names() const;
    // Ticks the row of a group (no signals).
    void tickGroup(qint64 id, bool ticked);
    // An import's progress on the panel: the group begun (index of count)
    // and the primitive begun within it.
    void showImportGroup(const QString& name, int index, int count);
    void showImportPrimitive(const QString& comment, int index, int count);

signals:
    // The user ticked or unticked a row.
    void activeChanged(qint64 id, bool active);
    // Shown: the list is to be read.
    void shown();

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace corvane
