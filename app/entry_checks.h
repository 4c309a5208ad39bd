#pragma once
// What the program entry settles before the application object is made,
// from the command line alone: the data root, a half-done update of the
// program files, the single-instance test, and then the private server's
// start, which gets ready while the application object (tens of
// milliseconds on a display), the splash and the windows are made. Nothing
// is started when the files are half replaced or another copy runs; the
// boxes that say so are shown by the entry once the object is there.
#include "app/single_instance.h"

#include <QString>
#include <QStringList>

#include <future>
#include <memory>

namespace corvane {

class EarlyServerStart;

struct EntryChecks {
    EntryChecks();
    ~EntryChecks();
    EntryChecks(EntryChecks&&) noexcept;
    EntryChecks& operator=(EntryChecks&&) noexcept;

    QString halfSwap;       // the half-done update's message, when there is one
    SingleInstance single;  // made when the files are whole
    std::unique_ptr<EarlyServerStart> server;  // begun when this copy is alone

    // The application object is there now (see EarlyServerStart).
    void applicationMade();
};

// args: the command line as the process got it (the program first). Sets
// the data root from "--home" as the entry does after it; with a "--home"
// that names no folder nothing is checked (the entry refuses to run).
EntryChecks checkEntry(const QStringList& args, std::future<int> copies);

}  // namespace corvane
