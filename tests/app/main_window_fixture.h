// The real main window over a private database server, shared by the tests
// that wire the map, the monitor and the objects into it: the schema, the
// settings that keep the map offline, every window created, the balloons
// caught, and the sources the monitor and objects wirings read.
#pragma once

#include "app/creation_table.h"
#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/map_wiring_objects.h"
#include "app/startup.h"
#include "data/connection.h"
#include "data/objects.h"
#include "shell/app.h"
#include "shell/database_connection.h"
#include "shell/startup_sequence.h"
#include "shell/windows/tform1.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/sql_exec.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace corvane::test {

class MainWindowTest : public SchemaDatabaseTest {
protected:
    // The main window and every other window over the test's database,
    // with the given data source; call under ASSERT_NO_FATAL_FAILURE.
    void setUpMainWindow(int dataSource)
    {
        ASSERT_TRUE(dir.isValid());
        app.statusLog.setLogFilePath(dir.filePath(QStringLiteral("log.txt")));
        Settings& s = app.settings;
        s.autoLoadTiles = false;
        s.mapRasterCache = false;
        s.seasonalTime = false;
        s.dataSource = dataSource;
        app.session.tzOffset = 0;
        app.balloon.setTestHook([this](const BalloonMessage& m) {
            balloons << m.text;
            return int(MessageBalloon::Ok);
        });
        createAllWindows(app, {});
        form1 = app.window<TForm1>(u"Form1");
        ASSERT_NE(form1, nullptr);
        app.session.formsCreated = true;
    }

    // The map wiring over the main window, its tiles under the temporary
    // folder.
    void wireMap() { map = std::make_unique<MapWiring>(app, *form1, dir.path() + QLatin1Char('/')); }

    // The run's data steps on the private server: its connections (the
    // remote database as a test names it), refresh_bads counted, picking up
    // new objects as a test says.
    struct RunDataOnServer final : RunData {
        explicit RunDataOnServer(MainWindowTest& fixture) : fixture(fixture) {}
        QSqlDatabase database() const override { return fixture.db(); }
        ConnectionParams localParams() const override { return fixture.params(); }
        std::optional<ConnectionParams> remoteParams() const override
        {
            if (remoteDatabase.isEmpty())
                return std::nullopt;
            ConnectionParams p = fixture.params();
            p.database = remoteDatabase;
            return p;
        }
        void refresh_bads() override { ++badsRefreshed; }
        void pickUpNewObjects() override
        {
            if (pickUp)
                pickUp();
        }
        MainWindowTest& fixture;
        QString remoteDatabase;
        int badsRefreshed = 0;
        std::function<void()> pickUp;
    };

    RunDataOnServer& runData()
    {
        if (!monitorData)
            monitorData = std::make_shared<RunDataOnServer>(*this);
        return *monitorData;
    }

    // The monitor reads the private server and the objects of the run.
    MonitorWiring::Sources monitorSources()
    {
        runData();
        MonitorWiring::Sources sources;
        sources.data = monitorData;
        sources.objects = &objects;
        return sources;
    }

    // The objects wiring reads the same objects; its workers, the private server.
    ObjectsWiring::Sources objectSources()
    {
        ObjectsWiring::Sources sources;
        sources.objects = &objects;
        if (!workerConnections)
            workerConnections = std::make_unique<FixedConnection>(params());
        sources.connections = workerConnections.get();
        return sources;
    }

    void TearDown() override
    {
        map.reset();
        SchemaDatabaseTest::TearDown();
    }

    QTemporaryDir dir;
    std::unique_ptr<FixedConnection> workerConnections;
    std::shared_ptr<RunDataOnServer> monitorData;
    App app;
    Objects objects;
    TForm1* form1 = nullptr;
    StartupSequence startup{app};
    std::unique_ptr<MapWiring> map;
    QStringList balloons;
};

}  // namespace corvane::test
