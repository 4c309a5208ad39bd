#pragma once
// The contents of the alarm panel "Тревожные" (paAlarm): the acknowledged
// part's switch, type and period (grKvit, chgrKvit, cbMessage, dt1/tm1,
// dt2/tm2 with their today buttons and time menus), the totals lbAlarm, the
// four commands, the sound switch and the list lvAlarm. The panel only
// hands the user's actions to the AlarmList and shows its rows.
#include <QAbstractTableModel>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QTimeEdit;
class QToolButton;
class QVBoxLayout;

namespace corvane {

class AlarmList;

// The rows of the list: "Объект", "Дата, время", "Сообщение", "Квитировано";
// odd rows $FAE8D4, unacknowledged rows white on red.
class AlarmListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit AlarmListModel(AlarmList& list, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The language switch puts its captions here.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

private:
    AlarmList& list_;
    QStringList headers_;
};

class AlarmPanel : public QWidget {
    Q_OBJECT
public:
    AlarmPanel(AlarmList& list, QWidget* parent = nullptr);

    // The controls from the list's filter (after reset_alarm) and back.
    void showFilter();
    void takeFilter();
    void setSoundOn(bool on);

    // The handlers.
    void AdvGlowButton22Click();  // acknowledge the selected row
    void AdvGlowButton23Click();  // acknowledge all
    void AdvGlowButton27Click();  // refresh
    void AdvGlowButton8Click();   // go to the alarm's point
    void chgrKvitClick();

    QGroupBox* grKvit = nullptr;
    QLabel* lbMessageKind = nullptr;
    QCheckBox* chgrKvit = nullptr;
    QComboBox* cbMessage = nullptr;
    QDateEdit* dt1 = nullptr;
    QTimeEdit* tm1 = nullptr;
    QDateEdit* dt2 = nullptr;
    QTimeEdit* tm2 = nullptr;
    QToolButton* btd1 = nullptr;
    QToolButton* btd2 = nullptr;
    QToolButton* btT1 = nullptr;
    QToolButton* btt2 = nullptr;
    QMenu* pm1 = nullptr;
    QMenu* pm2 = nullptr;
    QLabel* lbAlarm = nullptr;
    QPushButton* AdvGlowButton22 = nullptr;
    QPushButton* AdvGlowButton23 = nullptr;
    QPushButton* AdvGlowButton27 = nullptr;
    QPushButton* AdvGlowButton8 = nullptr;
    QToolButton* btSound = nullptr;
    QTableView* lvAlarm = nullptr;

signals:
    // "Перейти к точке": the map should go to this point.
    void pointChosen(double lon, double lat);
    // The user switched the sound on or off.
    void soundSwitched(bool on);

private:
    // The parts of the panel, built in this order by the constructor.
    void buildFilterBox(QVBoxLayout* top);
    void buildList(QVBoxLayout* top);
    void connectControls();

    int selectedRow() const;
    void showTotals();

    AlarmList& list_;
    AlarmListModel* model_;
};

}  // namespace corvane
