#pragma once
// The directory of tracked objects ("Справочник объектов"): the list of the
// loaded objects with their ticks (the batch that delete acts on) and the
// selected row (the object the details show and edit, the drivers, the
// programmer and the SMS template act on), the details of the selected
// object, the default object, and adding, editing and deleting objects.
// Rows carry their objects' ids; nothing is addressed by position in a
// query. What it needs of the rest of the program comes through its host.
// What it reads and writes goes through its store, off the main thread: a
// change answers later, and while it runs the controls that could start
// another are disabled. An answer that comes after the window was closed
// still reloads the program's objects when the change stored something,
// and does nothing to the window; while the program ends it is left alone.
#include "data/object_directory_host.h"
#include "data/object_directory_store.h"
#include "data/object_store.h"
#include "data/objects.h"
#include "data/objects_tree_model.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QTableView;
class QTextBrowser;

namespace corvane {

class ObjectDirectoryModel;
class TfmAddObject;
class TfmDriver;

class TfmSprObj : public QDialog {
    Q_OBJECT
public:
    // The question before deleting ticked objects (%1: how many).
    static constexpr char kDeleteQuestion[] =
        "Удалить выбранные объекты (%1) вместе со всеми их сообщениями и рейсами?";

    explicit TfmSprObj(QWidget* parent = nullptr);
    ~TfmSprObj() override;

    void setObjects(Objects* objects) { objects_ = objects; }
    void setHost(ObjectDirectoryHost* host) { host_ = host; }
    void setProperties(TfmAddObject* properties) { properties_ = properties; }
    void setDriverDialog(TfmDriver* dialog) { driverDialog_ = dialog; }
    // How the modal dialogs are shown (exec by default).
    void setModalRunner(std::function<int(QDialog&)> run) { runModal_ = std::move(run); }

    // refresh_objects' part: the list rows and the default-object items.
    void setLists(const ObjectLists& lists);

    ObjectDirectoryModel& model() const { return *model_; }
    ObjectDirectoryStore& store() const { return *store_; }
    // Makes row `r` the selected row and shows its details (-1: none).
    void selectRow(int r);
    int selectedRow() const;

    // Handlers.
    void FormShow();
    void lbObjectsClick();
    void TeButton151Click();  // tick all
    void TeButton161Click();  // untick all
    void TeButton171Click();  // invert ticks
    void TeButton26Click();   // add
    void TeButton201Click();  // edit
    void TeButton181Click();  // delete the ticked
    void TeButton2Click();    // hand the directory to the remote side
    void chSyncClick();       // the active flag of the ticked or the selected objects
    void btProgClick();
    void btSMSClick();
    void cbObjectsChange(int index);
    void chDefaultObjectClick();
    void TeButton8Click();    // add a driver
    void TeButton7Click();    // rename a driver
    void TeButton6Click();    // delete the ticked drivers
    void TeButton3Click();    // tick all drivers
    void TeButton4Click();    // untick all drivers
    void TeButton5Click();    // invert the drivers' ticks
    void lbDriversClickCheck(int row);
    void TeButton1Click();    // close

    // Operations other parts call. Those that store answer later; true
    // when they were started.
    bool save_drivers(bool allDrivers);
    void filter_f_level();
    void filter_f_level2();
    bool save_f_levels();

    // Controls.
    QTableView* lbObjects = nullptr;
    QCheckBox* chDefaultObject = nullptr;
    QComboBox* cbObjects = nullptr;
    QLabel* lb1 = nullptr;
    QLabel* lb2 = nullptr;
    QLabel* lb3 = nullptr;
    QLabel* lb4 = nullptr;
    QListWidget* lbDrivers = nullptr;
    QTextBrowser* mmDescription = nullptr;
    QLabel* Image = nullptr;
    QCheckBox* chSync = nullptr;
    QCheckBox* chFServer = nullptr;
    QLabel* panel = nullptr;
    QPushButton* TeButton151 = nullptr;
    QPushButton* TeButton161 = nullptr;
    QPushButton* TeButton171 = nullptr;
    QPushButton* TeButton181 = nullptr;
    QPushButton* TeButton201 = nullptr;
    QPushButton* TeButton26 = nullptr;
    QPushButton* TeButton1 = nullptr;
    QPushButton* TeButton2 = nullptr;
    QPushButton* btProg = nullptr;
    QPushButton* btSMS = nullptr;
    QPushButton* TeButton3 = nullptr;
    QPushButton* TeButton4 = nullptr;
    QPushButton* TeButton5 = nullptr;
    QPushButton* TeButton6 = nullptr;
    QPushButton* TeButton7 = nullptr;
    QPushButton* TeButton8 = nullptr;

    // The picture as drawn last (null when none).
    QImage picture() const { return picture_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The two sides of the dialog, built in this order by the constructor.
    void buildListSide(QHBoxLayout* outer);
    void buildDetailsSide(QHBoxLayout* outer);
    void connectControls();
    void connectStore();
    StoreTarget target() const;
    // The answer to the last change is still of use: the window has not
    // been closed since it was asked, and the program is not ending.
    bool answerWanted() const;

    // The store's answers.
    void showDetails(const ObjectDetails& details);
    void objectAdded(const ObjectStore::Outcome& out, const SelectedObject& sel);
    void objectEdited(const ObjectStore::Outcome& out, const SelectedObject& sel);
    void objectsDeleted(const ObjectStore::DeleteOutcome& out);
    void activeSet(const QString& error);
    void driversSaved(qint64 rowId, const QVector<driv>& drivers, const QString& error);
    void optionsSaved(bool ok, const QString& error);
    void syncDirectory();
    void updateControls();

    Objects& objects() const;
    // The loaded object of the selected row, or null.
    all_obj* selectedObject() const;
    int runModal(QDialog& dialog);
    // Shows the properties dialog with the store's check of the number
    // (the object's own number and row not counted); true on OK with a
    // group chosen.
    bool runProperties(qint32 ownNumber, qint64 ownRowId);
    // The store's outcome said: a number in use by the balloon, a failure
    // reported; false when nothing was stored (number in use or bad).
    bool storeOutcomeStands(const ObjectStore::Outcome& out);
    void clearDetails();
    void setTicks(int mode);  // 0 untick, 1 tick, 2 invert
    void copyTicksToObject();
    // Reloads the objects and every list, keeping the main window's
    // choice, the default object and the selected row with their objects.
    // Returns at once; the window follows when the new objects are in
    // (unless it was closed meanwhile), and then `after` runs.
    void reload(qint32 selectId, bool keepDefault, std::function<void()> after = {});
    // The new objects are in: the default object's box and the selected
    // row (`selectId`, 0 none) set from them.
    void reloaded(int defaultPosition, qint32 selectId);
    // The answer to a change that came after the window closed; `stored`:
    // something may have been written.
    void followClosed(bool stored, const QString& error);
    void report(const QString& text);

    Objects* objects_ = nullptr;
    mutable Objects ownObjects_;
    ObjectDirectoryHost* host_ = nullptr;
    TfmAddObject* properties_ = nullptr;
    TfmDriver* driverDialog_ = nullptr;
    TfmDriver* ownDriverDialog_ = nullptr;
    std::function<int(QDialog&)> runModal_;
    ObjectDirectoryModel* model_ = nullptr;
    ObjectDirectoryStore* store_ = nullptr;
    quint64 epoch_ = 0;        // counts the closings of the window
    quint64 changeEpoch_ = 0;  // epoch_ when the last change was asked
    quint64 detailsEpoch_ = 0;
    qint64 detailsRowId_ = 0;  // the row whose details are awaited; 0 none
    qint32 editedId_ = 0;      // id_obj of the object being edited, before the change
    bool driversRead_ = false;  // the selected row's drivers list was read
    bool rereadDrivers_ = false;
    bool syncAfterOptions_ = false;
    QImage picture_;
};

}  // namespace corvane
