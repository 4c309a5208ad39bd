#pragma once
// Reloading the objects after a change the directory stored: the objects
// read again, every object list refilled, and the main window's chosen
// object and the stored default object (both positions in the list) kept
// with their objects by id. Used whether the directory is open or has
// been closed while the change ran; it touches no window of its own.
#include <QtGlobal>

namespace corvane {

class ObjectDirectoryHost;
class Objects;

// The id_obj of the object at `position`, 0 when there is none.
qint32 objectIdAt(const Objects& objects, int position);

// Reloads through `host`; `defaultId` is the default object's id (0: no
// default any more). The stored default follows it (a default that is
// gone is switched off and saved). Returns the default's new position,
// -1 when there is none.
int reloadKeepingChoices(ObjectDirectoryHost& host, Objects& objects, qint32 defaultId);

}  // namespace corvane
