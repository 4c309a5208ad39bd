#pragma once
// The database page and the imports of the database jobs as plain values:
// what the page shows, which answers its dialogs give, what the jobs asked
// of it.
#include "data/base_imports.h"
#include "data/database_page.h"
#include "tests/support/run_events.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace corvane::test {

class FakeJobProgress final : public JobProgress {
public:
    void setTotal(qint64) override {}
    bool step(qint64) override { return true; }
    bool text(const QString&) override { return true; }
    bool percent(int) override { return true; }
};

class FakeDatabasePage final : public DatabasePage {
public:
    bool shown = true;
    QString name;
    QStringList listed;
    bool zip = false;
    QString saveAnswer;
    QString openAnswer;
    int panelShows = 0;
    int applied = 0;
    int timersOffCalls = 0;
    QStringList restarts;

    bool exists() const override { return shown; }
    QString baseName() const override { return name; }
    QStringList listedBases() const override { return listed; }
    void setListedBases(const QStringList& bases) override { listed = bases; }
    void clearBaseName() override { name.clear(); }
    bool zipWanted() const override { return zip; }
    PostedEvents* events = nullptr;
    QVector<int> ranAtPanel;  // events run before each change of the panel
    void showPanel(bool show) override
    {
        panelShows += show ? 1 : 0;
        panelChanged();
    }
    void setPanelText(const QString&) override { panelChanged(); }
    std::unique_ptr<JobProgress> progress(JobView) override { return std::make_unique<FakeJobProgress>(); }
    QString saveFileName(const QString&, const QString&) override { return saveAnswer; }
    QString openFileName(const QString&, const QString&) override { return openAnswer; }
    void apply() override { ++applied; }
    void restart(const QString& text) override { restarts << text; }
    void timersOff() override { ++timersOffCalls; }

private:
    void panelChanged()
    {
        if (events)
            ranAtPanel << events->ranThenPost();
    }
};

class FakeBaseImports final : public BaseImports {
public:
    QString settlements;                     // the shipped script (none: empty)
    QString settlementsImported;             // "<database>|<file>" of the last import
    QString settlementsLink;                 // the link handed over: "usable" or why a statement failed on it
    QStringList ticked;                      // the map files chosen
    QHash<QString, MapFileImport> outcomes;  // by file name; absent: imported
    QStringList offered;                     // the map files offered
    QStringList imported;                    // the map files asked to import

    QString shippedSettlementsScript() override { return settlements; }
    void importSettlements(QSqlDatabase& server, const QString&, const QString& database, const QString& file) override
    {
        settlementsImported = database + QLatin1Char('|') + file;
        QSqlQuery q(server);
        settlementsLink = q.exec(QStringLiteral("SELECT 1")) ? QStringLiteral("usable") : q.lastError().text();
    }
    QStringList chooseMapFiles(const QFileInfoList& maps) override
    {
        for (const QFileInfo& f : maps)
            offered << f.fileName();
        return ticked;
    }
    MapFileImport importMapFile(QSqlDatabase&, const QString& file) override
    {
        imported << QFileInfo(file).fileName();
        const auto it = outcomes.constFind(QFileInfo(file).fileName());
        if (it != outcomes.constEnd())
            return *it;
        MapFileImport done;
        done.read = done.ok = true;
        return done;
    }
};

}  // namespace corvane::test
