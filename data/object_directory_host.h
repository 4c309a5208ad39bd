#pragma once
// What the objects directory and the object properties dialog ask of the
// rest of the program: the connection and the runner in use, the rights,
// the reporting channels, the reload of the objects and of every object
// list, the selection of the main window, the settings, and the dialogs
// other parts own (the device programmer, the SMS template, the
// calibration point, the fuel-sensor messages, the odometer). The
// composition root implements them over the running program; tests
// implement them over a test database.
#include "data/object_options_blob.h"
#include "shell/data_source.h"
#include "shell/rights_blob.h"

#include <QString>

#include <functional>
#include <optional>

namespace corvane {

// Told on the main thread when a reload of the objects has ended: true when
// the objects read have replaced the old ones.
using ObjectsReloaded = std::function<void(bool replaced)>;

class MessageBalloon;

// What handing the directory to the remote side came to.
struct DirectoryUploadResult {
    bool done = false;      // the completion follows
    int failedObjects = 0;  // objects whose settings the service refused
};
class SqlRunner;
struct Settings;

class ObjectDirectoryHost {
public:
    virtual ~ObjectDirectoryHost() = default;

    // The main thread's runner (its main connection and its workers).
    virtual SqlRunner& runner() = 0;
    virtual DataSource dataSource() const = 0;
    // True when the logged-in user lacks the right; the refusal was shown.
    virtual bool rightDenied(Right right) = 0;
    virtual MessageBalloon& balloon() = 0;
    // Status-log line, appended or in place of the last one.
    virtual void log(const QString& line, bool append) = 0;
    // A failure: the status log and the error panel.
    virtual void reportError(const QString& text) = 0;
    // The objects read again from the database, off the main thread; this
    // returns at once. `done` runs on the main thread once the read has
    // ended: with true when the new objects have replaced the old ones and
    // every object list has been refilled from them (the main window's
    // chosen object kept by its id), with false when the read failed (the
    // old objects stay; why is in the status log). Reloads asked while one
    // runs are read together after it. `done` is dropped when the host goes
    // first.
    virtual void reloadObjects(ObjectsReloaded done) = 0;
    // The states of every object (positions, events, fuel) written by the
    // state writer on its worker; returns at once.
    virtual void saveObjectStates() = 0;
    virtual Settings& settings() = 0;
    virtual void save_params() = 0;
    // The service-plan reminder.
    virtual void vplan() = 0;
    // The device programmer and the SMS template of object `position`.
    virtual void showProgrammer(int position) = 0;
    virtual void showSmsTemplate(int position) = 0;
    // The directory written to the remote side of `mode` (0, 1 or 6), its
    // failures reported.
    virtual DirectoryUploadResult uploadDirectory(DataSource mode) = 0;
    // The directory closes: the main window's progress panel hidden and
    // its object choice run again.
    virtual void directoryClosed() = 0;
    // The program has begun to end: an answer that arrives now changes
    // nothing more.
    virtual bool closing() const = 0;
};

// The odometer's two snapshots as its dialog shows them.
struct OdometerValues {
    double prtm1 = 0, prtm2 = 0;  // day counts
    QString prkm1, prkm2;         // km, as typed
};

// Whether another object already carries a number; the properties dialog's
// Apply asks it once every field holds.
class ObjectNumberCheck {
public:
    // taken, and why it could not be found out (a table held by another
    // workstation, a failed read; empty when it was). The dialog then stays
    // open with the text shown and nothing is stored.
    using Answer = std::function<void(bool taken, const QString& failure)>;

    virtual ~ObjectNumberCheck() = default;
    // `answer` is called on the main thread, at once or later (the asker
    // may be gone by then: it guards itself).
    virtual void askNumber(qint32 number, Answer answer) const = 0;
};

class ObjectPropertiesHost {
public:
    virtual ~ObjectPropertiesHost() = default;
    // The calibration point dialog, modal; `shown` fills its two fields
    // (none: they keep what they held). Empty when cancelled or when a
    // field is not a whole number.
    virtual std::optional<CalibrationPoint> calibrationPoint(std::optional<CalibrationPoint> shown) = 0;
    // The fuel-sensor message list, without waiting; closed with the dialog.
    virtual void showFuelMessages() = 0;
    virtual void closeFuelMessages() = 0;
    // The odometer dialog over `values`, modal; true and the new values on OK.
    virtual bool editOdometer(OdometerValues& values) = 0;
};

}  // namespace corvane
