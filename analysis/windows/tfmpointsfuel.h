#pragma once
// "Сообщения с датчика уровня топлива": the raw level-sensor messages of the
// object in the objects table's current row for a period, with the supply
// voltage decoded, newest first or sorted by the raw value of either tank.
// Opened beside the object properties dialog, not modally.
#include "analysis/fuel_message_store.h"
#include "analysis/fuel_messages.h"
#include "analysis/report_period.h"
#include "shell/windows/awaited_answer.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTimeEdit;

namespace corvane {

// What the list needs of the program.
class PointsFuelHost {
public:
    virtual ~PointsFuelHost() = default;
    // The parameters the list's reads open their connection with.
    virtual ConnectionParams fuelMessagesConnection() = 0;
    virtual DataSource dataSource() const = 0;
    virtual double tzOffset() = 0;
    // id_obj of the objects table's current row; 0 none.
    virtual qint32 currentObjectId() = 0;
    // The main window's selection period: dtpB_date, dtpB_time, dtpE_date,
    // dtpE_time.
    virtual ReportPeriod mainPeriod() = 0;
};

class TfmPointsFuel : public QDialog {
    Q_OBJECT
public:
    explicit TfmPointsFuel(QWidget* parent = nullptr);

    void setHost(PointsFuelHost* host) { host_ = host; }

    // FormShow: the main window's period into the pickers, then the list.
    void FormShow();
    // Asks for the list of the pickers' period; the list is filled when the
    // read answers (btRefresh waits meanwhile).
    void refresh_table();
    // A read is awaited.
    bool reading() const { return read_.waiting(); }
    // Either check box: the other one unchecked when this one is checked,
    // the radio buttons enabled while one is checked, the list refilled.
    void chDownClick(QCheckBox* clicked);
    void btCloseClick() { close(); }

    // The pickers as a period, and back.
    ReportPeriod period() const;
    void setPeriod(const ReportPeriod& p);

    // The rows shown, in order.
    const std::vector<rcc>& rows() const { return rows_; }

    QLabel* lbPeriod = nullptr;
    QDateEdit* dt1 = nullptr;
    QTimeEdit* tm1 = nullptr;
    QDateEdit* dt2 = nullptr;
    QTimeEdit* tm2 = nullptr;
    QLabel* lbSort = nullptr;
    QCheckBox* chUp = nullptr;
    QCheckBox* chDown = nullptr;
    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QPushButton* btRefresh = nullptr;
    QPushButton* btClose = nullptr;
    QTableWidget* sgTable = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void answered(quint64 ticket, const std::vector<rcc>& rows);
    void fill();

    PointsFuelHost* host_ = nullptr;
    std::vector<rcc> rows_;
    bool inClick_ = false;
    AwaitedAnswer read_;  // the list's read; Refresh waits for it
    FuelMessageStore store_;
};

}  // namespace corvane
