#pragma once
// The properties of one tracked object ("Объект"): group, number, name,
// identifiers, plate, fuel norms and speed limit, device model and
// picture, filter preset, input names, two fuel tanks with their limits
// and calibration grids, forwarding, the no-satellite alarm, description
// and odometer. The dialog stores nothing: the directory fills it
// (prepareAdd, prepareEdit), shows it and stores form() after OK. While it
// is open it edits the selected-object calibration tables of `objects`
// directly; each grid keeps its own selected row. The groups are read, and
// the number is checked, off the main thread: the list fills when the
// groups come, and Apply waits for the check's answer with its button
// disabled, the dialog alive and everything typed kept.
#include "data/connection.h"
#include "data/group_row.h"
#include "data/object_directory_host.h"
#include "data/object_form.h"
#include "data/objects.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QTextBrowser;
class QVBoxLayout;

namespace corvane {

struct Settings;
class MessageBalloon;
class ObjectDirectoryStore;
class TfmEdDesc;
class TfmSprGroups;

class TfmAddObject : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddObject(QWidget* parent = nullptr);

    // What the dialog works on and with.
    void setObjects(Objects* objects) { objects_ = objects; }
    // Where the groups are read and the settings whose data source enables
    // the device type; each outlives the dialog or is unset first.
    void setDatabase(DataConnections* db) { db_ = db; }
    void setSettings(const Settings* settings) { settings_ = settings; }
    void setHost(ObjectPropertiesHost* host) { host_ = host; }
    void setBalloon(MessageBalloon* balloon) { balloon_ = balloon; }
    void setGroupsDirectory(TfmSprGroups* groups) { groupsDirectory_ = groups; }
    void setDescriptionEditor(TfmEdDesc* editor) { descriptionEditor_ = editor; }
    // How the small modal dialogs are shown (exec by default).
    void setModalRunner(std::function<int(QDialog&)> run) { runModal_ = std::move(run); }
    // Whether another object already carries the typed number; asked by
    // Apply once every field holds, so a number in use is refused while the
    // dialog is still open. Unset: not asked. While it is asked Apply is
    // disabled; an answer that comes after the dialog closed is left alone.
    void setNumberCheck(const ObjectNumberCheck* check) { numberCheck_ = check; }

    // Whether Apply refused `field` and it has not been changed since.
    static bool isMarked(const QWidget* field);

    // The fields as the add flow starts them.
    void prepareAdd(DataSource source);
    // The fields of object `o` (its settings already copied into the
    // selected-object values).
    void prepareEdit(const obj& o, DataSource source);
    // The dialog's values.
    ObjectForm form() const;
    // The id of the chosen group, none when no group is chosen.
    std::optional<qint32> chosenGroup() const;
    // Chooses the group with this id; false (none chosen) when it is not listed.
    bool chooseGroup(qint32 id);

    // refresh_groups: cbGroups emptied and refilled from sgroups_objects in
    // id order when the read answers, each entry carrying its id; no group
    // chosen afterwards (prepareEdit's: the object's). False: nothing to read from.
    bool refresh_groups();
    ObjectDirectoryStore& store() const { return *store_; }
    void refresh_table();
    void refresh_table2();
    void refresh_object_type();

    // Handlers.
    void TeButton1Click();  // Применить
    void TeButton2Click();  // Отмена
    void btCopyClick();
    void btPasteClick();
    void btAddClick() { addPoint(1); }
    void btAdd2Click() { addPoint(2); }
    void btEdtiClick() { editPoint(1); }
    void btEdti2Click() { editPoint(2); }
    void btDelClick() { deletePoint(1); }
    void btDel2Click() { deletePoint(2); }
    void btPointsClick();
    void sgCalibrClickCell(int row, int column) { clickCell(1, row, column); }
    void sgCalibr2ClickCell(int row, int column) { clickCell(2, row, column); }
    void AdvGlowButton1Click();  // previous picture
    void AdvGlowButton2Click();  // next picture
    void AdvGlowButton3Click();  // groups directory
    void AdvGlowButton4Click();  // description editor
    void paProbegCaptionClick();

    // State kept between showings.
    qint32 copySourceId = 0;  // id_obj of the object whose settings were copied; 0 none
    qint32 editedId = 0;      // id_obj of the object being edited; 0 adding
    int iconIndex = 0;
    bool mileageChanged = false;
    int calibRow1 = -1;  // selected point of each grid (from 0), -1 none
    int calibRow2 = -1;
    OdometerValues odometer;

    // Controls.
    QComboBox* cbGroups = nullptr;
    QPushButton* AdvGlowButton3 = nullptr;
    QLabel* lbType = nullptr;
    QComboBox* cbType = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edid_obj = nullptr;
    QLineEdit* edGos_Number = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* edimei = nullptr;
    QLabel* Label11 = nullptr;
    QLineEdit* edPass = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* edImeis = nullptr;
    QLineEdit* edCharge_Fuel = nullptr;
    QLineEdit* edCharge_FuelH = nullptr;
    QLineEdit* edMaxSpeed = nullptr;
    QLineEdit* edDRT = nullptr;
    QCheckBox* chTwoZonds = nullptr;
    QTabWidget* AdvOfficePager1 = nullptr;
    QLineEdit* edMinFuel = nullptr;
    QLineEdit* edMaxFuel = nullptr;
    QLineEdit* edCapacity = nullptr;
    QLineEdit* edFalseLevel = nullptr;
    QTableWidget* sgCalibr = nullptr;
    QPushButton* btAdd = nullptr;
    QPushButton* btEdti = nullptr;
    QPushButton* btDel = nullptr;
    QPushButton* btPoints = nullptr;
    QLineEdit* edminfuel2 = nullptr;
    QLineEdit* edMaxFuel2 = nullptr;
    QLineEdit* edCapacity2 = nullptr;
    QLineEdit* edFalseLevel2 = nullptr;
    QTableWidget* sgCalibr2 = nullptr;
    QPushButton* btAdd2 = nullptr;
    QPushButton* btEdti2 = nullptr;
    QPushButton* btDel2 = nullptr;
    QPushButton* btPoints2 = nullptr;
    QLineEdit* edDigIn1 = nullptr;
    QLineEdit* edDigIn2 = nullptr;
    QLineEdit* edDigIn3 = nullptr;
    QLabel* Image = nullptr;
    QPushButton* AdvGlowButton1 = nullptr;
    QPushButton* AdvGlowButton2 = nullptr;
    QTextBrowser* mmDescription = nullptr;
    QPushButton* AdvGlowButton4 = nullptr;
    QPushButton* paProbeg = nullptr;
    QGroupBox* rgFilters = nullptr;
    QRadioButton* rbFilter[3] = {nullptr, nullptr, nullptr};
    QLabel* lbCount = nullptr;
    QLineEdit* edCount = nullptr;
    QComboBox* cbServer = nullptr;
    QLineEdit* edFServerHost = nullptr;
    QCheckBox* chAlarm1Hour = nullptr;
    QLineEdit* edAlarmSec = nullptr;
    QPushButton* TeButton1 = nullptr;
    QPushButton* btCopy = nullptr;
    QPushButton* btPaste = nullptr;
    QPushButton* TeButton2 = nullptr;

    // The picture as drawn last (256 x 256).
    QImage picture() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    // The parts of the dialog, built in this order by the constructor.
    void buildTopRow(QVBoxLayout* outer);
    void buildIdentity(QVBoxLayout* outer);
    void buildNorms(QVBoxLayout* outer);
    void buildTanks(QVBoxLayout* outer);
    void buildTankPage(int tank);
    void buildMiddle(QVBoxLayout* outer);
    void buildLower(QVBoxLayout* outer);
    void buildAlarmRow(QVBoxLayout* outer);
    void buildButtons(QVBoxLayout* outer);
    void connectControls();

    QVector<CalibrationPoint>* table(int tank) const;
    QTableWidget* grid(int tank) const;
    int& selectedRow(int tank);
    void fillGrid(int tank);
    void paintGrid(int tank);
    void clickCell(int tank, int row, int column);
    void addPoint(int tank);
    void editPoint(int tank);
    void deletePoint(int tank);
    void setProbegCaption(const QString& km);
    int runModal(QDialog& dialog);
    // Apply's refusal: the message, the field marked and given the focus.
    void refuse(QWidget* field, const QString& text);
    void unmark(QWidget* field);
    void unmarkAll();
    // The tank fields and settings of the selected-object values.
    void fillFromSelected(const SelectedObject& sel);
    // A failed read is said as a failed check of the number is.
    void groupsRead(bool ok, const QVector<GroupRow>& groups, const QString& error);
    void numberAnswered(quint64 epoch, bool taken, const QString& failure);

    Objects* objects_ = nullptr;
    Objects ownObjects_;  // until setObjects
    DataConnections* db_ = nullptr;
    ObjectDirectoryStore* store_ = nullptr;
    int groupReads_ = 0;                // asked and not yet answered
    std::optional<qint32> wantedGroup_;  // chosen once the groups come
    quint64 epoch_ = 0;                 // counts the objects shown and the closings
    quint64 groupsEpoch_ = 0;           // epoch_ when the groups were last asked for
    bool checkingNumber_ = false;
    const Settings* settings_ = nullptr;
    ObjectPropertiesHost* host_ = nullptr;
    MessageBalloon* balloon_ = nullptr;
    TfmSprGroups* groupsDirectory_ = nullptr;
    TfmEdDesc* descriptionEditor_ = nullptr;
    std::function<int(QDialog&)> runModal_;
    const ObjectNumberCheck* numberCheck_ = nullptr;
    QImage picture_;
};

}  // namespace corvane
