#pragma once
#include <functional>
// The objects directory `fmSprObj` and the object properties dialog
// `fmAddObject` in the running program: the directory works on the run's
// objects over the data module's runner, reloads them through the program
// and refills every object list through the objects tree; the properties
// dialog reads the groups on the connection in use and opens the groups
// directory, the description editor, the calibration point, fuel-sensor
// message and odometer dialogs; the directory opens the driver name
// dialog, the device programmer and the SMS template. The dialogs other
// parts own are opened as they are.
#include "analysis/windows/tfmpointsfuel.h"
#include "analysis/windows/tfmprobeg.h"
#include "data/object_directory_host.h"

#include <memory>

namespace corvane {

class App;
class DirectoryUpload;
class ObjectsTree;
class Program;

class ObjectDirectoryWiring : public ObjectDirectoryHost, public ObjectPropertiesHost, public PointsFuelHost,
                              public OdometerHost {
public:
    ObjectDirectoryWiring(App& app, Program& program, ObjectsTree* tree);
    ~ObjectDirectoryWiring() override;
    ObjectDirectoryWiring(const ObjectDirectoryWiring&) = delete;
    ObjectDirectoryWiring& operator=(const ObjectDirectoryWiring&) = delete;

    // ObjectDirectoryHost
    SqlRunner& runner() override;
    DataSource dataSource() const override;
    bool rightDenied(Right right) override;
    MessageBalloon& balloon() override;
    void log(const QString& line, bool append) override;
    void reportError(const QString& text) override;
    // Through the program's reloader; the objects tree refills the lists
    // and keeps its chosen object when the new objects come in.
    void reloadObjects(ObjectsReloaded done) override;
    void saveObjectStates() override;
    Settings& settings() override;
    void save_params() override;
    void vplan() override;
    void showProgrammer(int position) override;
    void showSmsTemplate(int position) override;
    void directoryClosed() override;
    bool closing() const override;
    DirectoryUploadResult uploadDirectory(DataSource mode) override;

    // The exchange with the remote side; set by the composition root once
    // the service client is wired (kept, not owned).
    DirectoryUpload* upload = nullptr;

    // ObjectPropertiesHost
    std::optional<CalibrationPoint> calibrationPoint(std::optional<CalibrationPoint> shown) override;
    void showFuelMessages() override;
    void closeFuelMessages() override;
    bool editOdometer(OdometerValues& values) override;

    // PointsFuelHost (the fuel-sensor message list; dataSource above)
    ConnectionParams fuelMessagesConnection() override;
    double tzOffset() override;
    qint32 currentObjectId() override;
    ReportPeriod mainPeriod() override;

    // OdometerHost (the odometer dialog of the object the properties
    // dialog edits)
    ConnectionParams odometerConnection() override;
    std::optional<MileageQuery> odometerQuery() override;
    void odometerMessage(const QString& text) override;

private:
    App& app_;
    Program& program_;
    ObjectsTree* tree_;
    // Ends with this object: a reload answered later finds it gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace corvane
