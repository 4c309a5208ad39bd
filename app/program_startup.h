#pragma once
// The program's own parts of the start-up sequence: the single instance,
// the clock, the settings and the database, the objects and the shutdown
// (StartupProgram), and the main window's controls and the login dialogs
// (StartupFrame).
#include "shell/startup_parts.h"

namespace corvane {

class App;
class Program;

class ProgramStartup : public StartupProgram, public StartupFrame {
public:
    ProgramStartup(App& app, Program& program);

    // StartupProgram
    int runningCopies() override;
    bool lockDataRoot(QString* why) override;
    QTimeZone timeZone() override;
    QDateTime now() override;
    void processEvents() override;
    void disconnect_base() override;
    void load_params() override;
    bool isConnected() override;
    void upgrade_base() override;
    void restructure_base() override;
    bool openTables() override;
    void repair_tables() override;
    void acknowledgeAlarms(const QString& table, double stamp, const QString& login) override;
    void refresh_all_objects() override;
    QVector<qint32> objectIds() override;
    void refresh_bads() override;
    void offerNewDatabaseContents() override;
    void shutdown() override;

    // StartupFrame
    void resetPickers() override;
    void showMainWindow(bool visible) override;
    void setTimeZoneText(const QString& text) override;
    void showDataSourceControls(DataSource source) override;
    void setlanguage(int language) override;
    LoginAnswer showLogin(int preselected) override;
    bool serviceLogin(bool showDemo, bool showCab, QString* login, QString* password) override;

private:
    App& app_;
    Program& program_;
};

}  // namespace corvane
