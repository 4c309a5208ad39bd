#pragma once
// Reloading the objects after a change the directory stored: the objects
// read again and every object list refilled (the host does both, off the
// main thread, keeping the main window's chosen object), and the stored
// default object (a position in the list) kept with its object by id.
// Used whether the directory is open or has been closed while the change
// ran; it touches no window of its own.
#include <QtGlobal>

#include <functional>

namespace corvane {

class ObjectDirectoryHost;
class Objects;

// The id_obj of the object at `position`, 0 when there is none.
qint32 objectIdAt(const Objects& objects, int position);

// Reloads through `host`; `defaultId` is the default object's id (0: no
// default any more). Once the new objects are in, the stored default
// follows it (a default that is gone is switched off and saved) and
// `then` (may be empty) gets the default's new position, -1 when there is
// none. Nothing follows a read that failed: the old objects, and the
// positions taken in them, stay.
void reloadKeepingChoices(ObjectDirectoryHost& host, Objects& objects, qint32 defaultId,
                          std::function<void(int defaultPosition)> then = {});

}  // namespace corvane
