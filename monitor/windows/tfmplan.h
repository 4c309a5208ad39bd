#pragma once
// The calendar of service plans ("Календарь событий"): every item grouped by
// status or by object, with its status icon, object, condition,
// description and the coloured status line drawn from its HTML; adding,
// editing, completing, deleting the ticked items, ticking, expanding and
// collapsing, and printing the ticked items. The list is read on a worker
// with a connection of its own (WindowRead): the window opens at once with
// "reading" in the list's place, and says why the list is empty when the read
// gave up behind a table another workstation holds or failed. The changes
// are written on a worker of their own (WindowWrite) in the order they were
// made; one that waits for a held table lands once the table is free, and
// the list is read again when it has landed.
#include "data/connection.h"
#include "data/window_read.h"
#include "data/window_write.h"
#include "data/windows/read_note.h"
#include "monitor/service_plan.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <optional>

class QButtonGroup;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace corvane {

class ServicePlanStore;
class TfmAddPlan;
class TfmPlanComplete;

struct PlanObject {
    qint32 id = 0;
    QString name;
    QString plate;
    double odometer = 0;  // prkm2, km
};

class PlanHost {
public:
    virtual ~PlanHost() = default;
    // The loaded objects in their order.
    virtual QVector<PlanObject> planObjects() = 0;
    virtual double now() = 0;
    // The print of the ticked items in the preview (landscape report).
    virtual void printPlan(const QVector<PlanPrintLine>& lines) = 0;
    // A statement that failed: one clear message.
    virtual void planFailed(const QString& text) = 0;
    // The parameters the list's read opens its own connection with.
    virtual ConnectionParams planConnection() = 0;
    // The list could not be read: a line in the log (the window says it too).
    virtual void planReadFailed(const QString& text) = 0;
};

class TfmPlan : public QDialog {
    Q_OBJECT
public:
    explicit TfmPlan(QWidget* parent = nullptr);

    void setup(ServicePlanStore* store, PlanHost* host, TfmAddPlan* add, TfmPlanComplete* complete);
    // Runs a dialog modally; true on OK. Tests answer it.
    std::function<bool(QDialog&)> execDialog;

    QTreeWidget* lv = nullptr;
    QPushButton* AdvGlowButton2 = nullptr;  // complete
    QPushButton* TeButton26 = nullptr;      // add
    QPushButton* TeButton181 = nullptr;     // delete ticked
    QPushButton* TeButton201 = nullptr;     // edit
    QPushButton* TeButton151 = nullptr;     // tick all (tag 1)
    QPushButton* TeButton161 = nullptr;     // untick all (tag 0)
    QPushButton* TeButton171 = nullptr;     // invert (tag 2)
    QPushButton* btPrint = nullptr;
    QPushButton* AdvGlowButton1 = nullptr;  // expand all (tag 0)
    QPushButton* TeButton2 = nullptr;       // collapse all (tag 1)
    QRadioButton* rb1 = nullptr;            // by status
    QRadioButton* rb2 = nullptr;            // by object
    QPushButton* TeButton1 = nullptr;       // close
    QFrame* pa = nullptr;
    QProgressBar* pb = nullptr;
    // Over the list: "reading", or why the list is empty.
    QLabel* lbRead = nullptr;

    qint64 selectedPlanId = 0;

    void FormShow();
    // Starts reading the items; the list is filled when they arrive.
    void refresh_plan();
    WindowRead& listRead() { return read_; }
    WindowWrite& writes() { return writes_; }
    void lvItemClick(QTreeWidgetItem* item);
    void AdvGlowButton2Click();
    void TeButton26Click();
    void TeButton181Click();
    void TeButton201Click();
    void TeButton151Click(int tag);
    void btPrintClick();
    void AdvGlowButton1Click(int tag);

    // The item rows in list order (every group), and the ticked ids.
    QVector<QTreeWidgetItem*> itemRows() const;
    QVector<qint64> tickedIds() const;

    // The caption of an object: "id: name (plate)"; for the groups and the
    // completion dialog the name in double quotes.
    static QString objectText(const PlanObject& o, bool quoted);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The add dialog's object rows: "id: name" and ", plate" when set.
    QStringList objectItems();
    std::optional<PlanObject> objectOf(qint32 id);
    QTreeWidgetItem* itemRow(const PlanItem& p, const QVector<PlanObject>& objects, double now);
    // Fills the list with the items read, grouped as chosen.
    void showItems(const QVector<PlanItem>& items);
    // The item of the list read last (the edit, the completion and the print
    // take what the list shows; no statement on the window's thread).
    std::optional<PlanItem> listedItem(qint64 id) const;
    bool run(QDialog& d);
    // Writes with a store of its own on the writer (`write(store)` true when
    // it went well); once it has landed a failure is said and the list is
    // read again.
    template <class Write>
    void change(Write write);

    WindowRead read_;
    WindowWrite writes_{QStringLiteral("service_plan_write"),
                        QStringLiteral("изменения календаря событий не записаны")};
    ReadNote* note_ = nullptr;
    QVector<PlanItem> items_;

    ServicePlanStore* store_ = nullptr;
    PlanHost* host_ = nullptr;
    TfmAddPlan* add_ = nullptr;
    TfmPlanComplete* complete_ = nullptr;
};

}  // namespace corvane
