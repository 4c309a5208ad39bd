/*
 * Serves as the host behind the objects directory, the properties dialog, the fuel message list
 * and the odometer dialog, so these windows reach the program, settings and database through one
 * object. The constructor hands itself and the shared objects to whichever of the forms exist, and
 * the destructor withdraws them. Calls then come from the dialogs: simple ones are forwarded to
 * App or Program, others open a further dialog and turn its result into a value. Positions index
 * the object list, whereas ids name objects, and the code converts from one to the other before it
 * passes them on.
 */
#include "app/object_directory_wiring.h"

#include "analysis/windows/tfmaddpoint.h"
#include "analysis/windows/tfmpointsfuel.h"
#include "analysis/windows/tfmprobeg.h"
#include "app/mileage_query.h"
#include "app/program.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "data/windows/objects_tree.h"
#include "data/windows/tfmaddobject.h"
#include "intake/directory_upload.h"
#include "data/windows/tfmdriver.h"
#include "data/windows/tfmeddesc.h"
#include "data/windows/tfmsprgroups.h"
#include "data/windows/object_directory_model.h"
#include "data/windows/tfmsprobj.h"
#include "intake/windows/tfmsms.h"
#include "intake/windows/tfmuniprog.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/numtext.h"
#include "shell/session.h"
#include "shell/windows/tform1.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTimeEdit>

#include <cmath>

namespace corvane {

// Forms that do not exist are skipped, so this works with any subset of them. Forms created later
// are not picked up, since the pointers are handed over only here.
ObjectDirectoryWiring::ObjectDirectoryWiring(App& app, Program& program, ObjectsTree* tree)
    : app_(app), program_(program), tree_(tree)
{
    Objects* objects = &program.objects();
    DataModule* data = &program.data();
    if (TfmAddObject* properties = app.forms.fmAddObject.data()) {
        properties->setObjects(objects);
        properties->setDatabase(data);
        properties->setSettings(&app.settings);
        properties->setHost(this);
        properties->setBalloon(&app.balloon);
        properties->setGroupsDirectory(app.forms.fmSprGroups.data());
        properties->setDescriptionEditor(app.forms.fmEdDesc.data());
    }
    if (TfmSprObj* directory = app.forms.fmSprObj.data()) {
        directory->setObjects(objects);
        directory->setHost(this);
        directory->setProperties(app.forms.fmAddObject.data());
        directory->setDriverDialog(app.forms.fmDriver.data());
    }
    if (TfmPointsFuel* list = app.forms.fmPointsFuel.data())
        list->setHost(this);
    if (TfmProbeg* odometer = app.forms.fmProbeg.data())
        odometer->setHost(this);
}

// The forms are not owned here and may outlive this object, so their host pointers are set to null
// to keep them from calling into a destroyed host.
ObjectDirectoryWiring::~ObjectDirectoryWiring()
{
    if (TfmProbeg* odometer = app_.forms.fmProbeg.data())
        odometer->setHost(nullptr);
    if (TfmPointsFuel* list = app_.forms.fmPointsFuel.data())
        list->setHost(nullptr);
    if (TfmAddObject* properties = app_.forms.fmAddObject.data()) {
        properties->setHost(nullptr);
        properties->setObjects(nullptr);
        properties->setDatabase(nullptr);
        properties->setSettings(nullptr);
    }
    if (TfmSprObj* directory = app_.forms.fmSprObj.data()) {
        directory->setHost(nullptr);
        directory->setObjects(nullptr);
    }
}

SqlRunner& ObjectDirectoryWiring::runner()
{
    return program_.data().runner();
}

DataSource ObjectDirectoryWiring::dataSource() const
{
    return app_.settings.source();
}

bool ObjectDirectoryWiring::rightDenied(Right right)
{
    return app_.users.rightDenied(right);
}

MessageBalloon& ObjectDirectoryWiring::balloon()
{
    return app_.balloon;
}

void ObjectDirectoryWiring::log(const QString& line, bool append)
{
    app_.statusLog.Memo_Lines_Add(line, append);
}

void ObjectDirectoryWiring::reportError(const QString& text)
{
    app_.MyExcept(app_.forms.fmSprObj.data(), text);
}

void ObjectDirectoryWiring::reloadObjects(std::function<void(bool replaced)> done)
{
    // The reload can finish after this object is gone. The callback holds only a weak pointer to
    // alive_, which expires with this object, so a late answer is dropped without calling done. An
    // empty done is allowed.
    program_.reloadObjects([alive = std::weak_ptr<int>(alive_), done = std::move(done)](bool replaced) {
        if (alive.lock() && done)
            done(replaced);
    });
}

void ObjectDirectoryWiring::saveObjectStates()
{
    program_.saveObjectStates();
}

Settings& ObjectDirectoryWiring::settings()
{
    return app_.settings;
}

void ObjectDirectoryWiring::save_params()
{
    app_.seams.shell.save_params();
}

void ObjectDirectoryWiring::vplan()
{
    app_.seams.monitor.vplan();
}

void ObjectDirectoryWiring::showProgrammer(int position)
{
    TfmUniprog* programmer = app_.forms.fmUniprog.data();
    Objects& objects = program_.objects();
    // The position is checked before it is used as an index, so a missing selection or a stale row
    // ends here without opening the dialog.
    if (!programmer || !objects.valid(position))
        return;
    DataModule* data = &program_.data();
    TfmUniprog::Context c;
    c.objects = &objects;
    c.connections = data;
    c.balloon = &app_.balloon;
    c.statusLog = &app_.statusLog;
    c.frame = app_.frame();
    // Saving the levels is left to the directory window, looked up at the time of the call.
    // Without that window the answer is false, meaning nothing was saved.
    c.save_f_levels = [this] {
        TfmSprObj* directory = app_.forms.fmSprObj.data();
        return directory && directory->save_f_levels();
    };
    // The context goes in before the object id and the modal exec, so the dialog has its objects
    // and connections by the time it is given an object.
    programmer->setContext(std::move(c));
    programmer->setObject(objects.allObjects[size_t(position)].obj.id_obj);
    programmer->exec();
}

// Takes a position in the object list but gives the dialog the object's id, which still names the
// same object if a reload reorders the list.
void ObjectDirectoryWiring::showSmsTemplate(int position)
{
    TfmSMS* sms = app_.forms.fmSMS.data();
    Objects& objects = program_.objects();
    if (!sms || !objects.valid(position))
        return;
    DataModule* data = &program_.data();
    sms->setObject(&objects, data, objects.allObjects[size_t(position)].obj.id_obj,
                   &app_.balloon);
    // A save may be answered after the window closed and another object
    // was selected: the tree says which one sel belongs to then.
    sms->selectedObject = [tree = QPointer<ObjectsTree>(tree_)] { return tree ? tree->get_select_object() : -1; };
    sms->exec();
}

DirectoryUploadResult ObjectDirectoryWiring::uploadDirectory(DataSource mode)
{
    // The service client is attached after construction, so the pointer may still be null. In that
    // case a line goes to the log and the caller gets a default result.
    if (upload) {
        const UploadOutcome o = upload->run(mode);
        return DirectoryUploadResult{o.done, o.failedObjects};
    }
    log(QStringLiteral("Синхронизация справочника объектов не выполнена: нет связи с сервисом"), true);
    return {};
}

bool ObjectDirectoryWiring::closing() const
{
    return app_.session.closing;
}

void ObjectDirectoryWiring::directoryClosed()
{
    if (Frame* f = app_.frame())
        f->invisible(false);
}

// Returns a point only when the dialog is accepted and both numbers are valid. Cancelling, a
// missing dialog and bad input all give an empty result, so the caller cannot tell them apart.
std::optional<CalibrationPoint> ObjectDirectoryWiring::calibrationPoint(std::optional<CalibrationPoint> shown)
{
    TfmAddPoint* dialog = app_.forms.fmAddPoint.data();
    if (!dialog)
        return std::nullopt;
    // An existing point is filled in for editing. Without one, the edits are not touched here.
    if (shown) {
        dialog->edUE->setText(QString::number(shown->raw));
        dialog->edLitres->setText(QString::number(shown->litres));
    }
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    bool okRaw = false, okLitres = false;
    // Parsed as 64-bit so that the range can be checked before narrowing: 65535 is accepted, while
    // 65536 is refused instead of wrapping round to 0.
    const qint64 raw = parseInt(dialog->edUE->text(), &okRaw);
    const qint64 litres = parseInt(dialog->edLitres->text(), &okLitres);
    // Both are unsigned 16-bit numbers in the table.
    if (!okRaw || !okLitres || raw < 0 || raw > 0xFFFF || litres < 0 || litres > 0xFFFF)
        return std::nullopt;
    return CalibrationPoint{quint16(raw), quint16(litres)};
}

void ObjectDirectoryWiring::showFuelMessages()
{
    TfmPointsFuel* list = app_.forms.fmPointsFuel.data();
    if (!list)
        return;
    // The properties dialog that asks runs modally, and a modal dialog
    // blocks every window but its own: the list becomes a window of the
    // dialog's, so it stays usable beside it.
    TfmAddObject* properties = app_.forms.fmAddObject.data();
    // The flags are passed along because setParent without them would turn the list into a child
    // widget embedded in the dialog. Changing the parent also hides a widget, so show has to come
    // after it.
    if (properties && list->parentWidget() != properties)
        list->setParent(properties, list->windowFlags());
    list->show();
}

void ObjectDirectoryWiring::closeFuelMessages()
{
    if (TfmPointsFuel* list = app_.forms.fmPointsFuel.data())
        list->close();
}

ConnectionParams ObjectDirectoryWiring::fuelMessagesConnection()
{
    return program_.data().connection();
}

ConnectionParams ObjectDirectoryWiring::odometerConnection()
{
    return program_.data().connection();
}

double ObjectDirectoryWiring::tzOffset()
{
    return app_.session.tzOffset;
}

// Returns 0 when neither window names an object, and callers treat ids of 0 or less as none.
qint32 ObjectDirectoryWiring::currentObjectId()
{
    // The objects table's current row: the directory's selected row, else
    // the object the properties dialog edits.
    if (TfmSprObj* directory = app_.forms.fmSprObj.data()) {
        const ObjectDirectoryModel& model = directory->model();
        const int r = model.selectedRow();
        // The selected row can be negative or lie past the end of the model, and then the
        // properties dialog's object is used instead.
        if (r >= 0 && r < model.rowCount())
            return model.row(r).idObj;
    }
    if (TfmAddObject* properties = app_.forms.fmAddObject.data())
        return properties->editedId;
    return 0;
}

// Reads the main window's period edits into whole days and day fractions kept apart. Without the
// main window the period keeps its default values.
ReportPeriod ObjectDirectoryWiring::mainPeriod()
{
    ReportPeriod p;
    TForm1* form = app_.forms.Form1.data();
    if (!form)
        return p;
    const TForm1::PeriodEdits e = form->periodEdits();
    // The date is taken at midnight, so the day count carries no time part. An absent edit counts
    // as 0.
    const auto days = [](const QDateEdit* d) { return d ? toDayCount(QDateTime(d->date(), QTime(0, 0))) : 0.0; };
    // Milliseconds since midnight divided by those in a day: 06:00 is 21600000 / 86400000 = 0.25.
    const auto fraction = [](const QTimeEdit* t) { return t ? t->time().msecsSinceStartOfDay() / 86400000.0 : 0.0; };
    p.date1 = days(e.beginDate);
    p.time1 = fraction(e.beginTime);
    p.date2 = days(e.endDate);
    p.time2 = fraction(e.endTime);
    return p;
}

bool ObjectDirectoryWiring::editOdometer(OdometerValues& values)
{
    TfmProbeg* dialog = app_.forms.fmProbeg.data();
    if (!dialog)
        return false;
    // The values go both ways, but the caller's copy is overwritten only after acceptance, so a
    // cancelled dialog leaves it unchanged.
    dialog->setValues(values);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    values = dialog->values();
    return true;
}

std::optional<MileageQuery> ObjectDirectoryWiring::odometerQuery()
{
    // The object the properties dialog edits, else the directory's row.
    qint32 id = 0;
    // The order is the reverse of currentObjectId: the edited object comes first, because the
    // odometer belongs to it even when another row is selected in the directory.
    if (TfmAddObject* properties = app_.forms.fmAddObject.data())
        id = properties->editedId;
    if (id <= 0)
        id = currentObjectId();
    // With no object from either window there is nothing to calculate, and the caller gets an
    // empty result instead of a query for id 0.
    if (id <= 0)
        return std::nullopt;
    const Objects& objects = program_.objects();
    const int at = objects.ind_from_id_obj(id);
    // An id the list does not know, such as an object not yet loaded, still gets a query, built
    // from a default obj carrying that id.
    obj o;
    if (objects.valid(at))
        o = objects.allObjects[size_t(at)].obj;
    o.id_obj = id;
    return mileageQueryFor(app_, o);
}

void ObjectDirectoryWiring::odometerMessage(const QString& text)
{
    // Logged before the balloon asks, so the line is already in the log while the user is reading
    // the message.
    log(text, true);
    app_.balloon.ask(QString::fromUtf8(kTitleNotice), text, BalloonKind::Warning, BalloonButtons::Ok);
}

}  // namespace corvane
