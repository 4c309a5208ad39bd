#pragma once
// The page "Сводный" of the reports panel run as summary report 5: the
// layout buttons "Развернутый" and "Краткий", the build button, the three
// check buttons of the object list, and the list `lbDrivers` switching
// between the drivers of the selected object (pages 0-2) and every object
// (this page), each mode keeping its check states while the other is
// shown.
//
// The run goes over the checked objects on the main thread, one object at
// a time with the progress bars moving and window messages running between
// objects; each object's figures come from its own values (never from the
// selected object's).
#include "analysis/report5.h"
#include "data/objects.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>

#include <optional>
#include <vector>

class QProgressBar;
class QRadioButton;
class QToolButton;

namespace corvane {

class ReportsPanel;
struct Settings;

class Report5Host {
public:
    virtual ~Report5Host() = default;
    virtual QSqlDatabase summaryDatabase() = 0;
    virtual DataSource summaryDataSource() = 0;
    virtual TimeRule summaryTimeRule() = 0;
    // allObjects in array order (copies).
    virtual std::vector<obj> summaryObjects() = 0;
    // The selected object (its drivers fill the driver mode).
    virtual std::optional<obj> summarySelected() = 0;
    // The filter switches and the present (the preset is each object's).
    virtual FilterContext summaryFilter() = 0;
    virtual void summaryFailed(const QString& text) = 0;
};

class Report5Page : public QObject {
    Q_OBJECT
public:
    static constexpr int kTag = 5;
    static constexpr int kPage = 3;

    Report5Page(ReportsPanel& panel, Settings& settings, Report5Host& host, QObject* parent = nullptr);

    void btRep5Click();
    void refresh_report5();
    void rbRep5_1Click();  // both layout buttons
    void btS3Click(int tag);  // 0 check all, 1 uncheck all, 2 invert
    void AdvOfficePager3Change(int page);
    // Before a change of object: the object mode's states are kept.
    void objectChanging();

    bool brief() const;
    int reportsLastPage() const { return lastPage_; }
    const QList<bool>& reportsOtherChecks() const { return otherChecks_; }

    QRadioButton* rbRep5_1 = nullptr;  // "Развернутый"
    QRadioButton* rbRep5_2 = nullptr;  // "Краткий"
    QToolButton* btRep5 = nullptr;
    QToolButton* btS1 = nullptr;
    QToolButton* btS2 = nullptr;
    QToolButton* btS3 = nullptr;
    QProgressBar* pbRep51 = nullptr;
    QProgressBar* pbRep52 = nullptr;
    QProgressBar* pbRep53 = nullptr;

private:
    QList<bool> checks() const;
    void fillList(bool objectMode);
    void showGrid(const ReportGrid& grid);

    ReportsPanel& panel_;
    Settings& settings_;
    Report5Host& host_;
    int lastPage_ = 0;
    QList<bool> otherChecks_;
    bool skipSwitch_ = false;
};

}  // namespace corvane
