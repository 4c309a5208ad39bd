#pragma once
// "Пробег": the odometer of one object, shown by the object properties
// dialog. Two snapshots (the base reading and the reading at the last
// calculation), the time of the newest position in the database and
// whether the last calculation is behind it; "Пересчитать" counts the
// distance over the positions, "Сброс на "0"" clears both readings, a
// reading typed into edPr2 moves the base reading so that the counted
// distance stays. "Применить" takes the readings only when both are
// numbers.
#include "analysis/odometer_edit.h"
#include "analysis/odometer_store.h"
#include "shell/windows/awaited_answer.h"
#include "data/object_directory_host.h"

#include <QDialog>

#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace corvane {

class OdometerHost {
public:
    virtual ~OdometerHost() = default;
    // The parameters the dialog's reads open their connection with.
    virtual ConnectionParams odometerConnection() = 0;
    // The calculation of the object the dialog shows (data source,
    // tzOffset, filter); none when there is no such object.
    virtual std::optional<MileageQuery> odometerQuery() = 0;
    // A refused reading or a failed query, shown to the user.
    virtual void odometerMessage(const QString& text) = 0;
};

class TfmProbeg : public QDialog {
    Q_OBJECT
public:
    explicit TfmProbeg(QWidget* parent = nullptr);

    void setHost(OdometerHost* host) { host_ = host; }

    // The snapshots the dialog opens with, and what it hands back on OK.
    void setValues(const OdometerValues& values);
    OdometerValues values() const;

    // Handlers. FormShow and btRecalculateClick ask; the fields follow when
    // the read answers (btRecalculate waits for the recalculation).
    void FormShow();
    void btRecalculateClick();
    // A read is awaited.
    bool reading() const { return endsWait_.waiting() || recalcWait_.waiting(); }
    void AdvGlowButton3Click();  // reset
    void edPr2Change(const QString& text);
    void btApplyClick();

    const OdometerEdit& edit() const { return edit_; }

    QDateEdit* dt1 = nullptr;
    QTimeEdit* tm1 = nullptr;
    QLineEdit* edPr1 = nullptr;
    QDateEdit* dt2 = nullptr;
    QTimeEdit* tm2 = nullptr;
    QLineEdit* edPr2 = nullptr;
    QDateEdit* dt3 = nullptr;
    QTimeEdit* tm3 = nullptr;
    QLabel* edpr3 = nullptr;
    QPushButton* AdvGlowButton3 = nullptr;
    QPushButton* btRecalculate = nullptr;
    QPushButton* btApply = nullptr;
    QPushButton* btClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // True when the answer with `ticket` is awaited and succeeded; its
    // error is shown.
    bool taken(AwaitedAnswer& wait, quint64 ticket, const QString& error);
    void endsRead(quint64 ticket, const PositionEnds& ends, const QString& error);
    void recalculated(quint64 ticket, const probeg_result& r, const QString& error);
    void showTime(QDateEdit* date, QTimeEdit* time, double t);
    static double shownTime(const QDateEdit* date, const QTimeEdit* time);
    void syncTimes();
    void showStatus();

    OdometerHost* host_ = nullptr;
    OdometerEdit edit_;
    double awaitedTz_ = 0;  // tzOffset of the ends awaited
    AwaitedAnswer endsWait_;
    AwaitedAnswer recalcWait_;  // btRecalculate waits for it
    OdometerStore store_;
};

}  // namespace corvane
