#include "app/entry_checks.h"

#include "app/updater_hand_over.h"
#include "data/early_server_start.h"
#include "platform/appdir.h"
#include "platform/instance_lock.h"
#include "app/program.h"
#include "shell/startup_clock.h"

namespace corvane {

EntryChecks::EntryChecks() = default;
EntryChecks::~EntryChecks() = default;
EntryChecks::EntryChecks(EntryChecks&&) noexcept = default;
EntryChecks& EntryChecks::operator=(EntryChecks&&) noexcept = default;

void EntryChecks::applicationMade()
{
    if (server)
        server->applicationMade();
}

EntryChecks checkEntry(const QStringList& args, std::future<int> copies)
{
    EntryChecks checks;
    QStringList rest = args;
    if (!takeHomeArgument(rest))
        return checks;
    // Program files half replaced by an updater that was stopped: running
    // them could mix two versions.
    checks.halfSwap = UpdaterHandOver::halfSwapMessage(appDir());
    if (!checks.halfSwap.isEmpty())
        return checks;
    // One copy per user and one per data root, decided before anything is
    // started or shown.
    checks.single = checkSingleInstance(InstanceLock::defaultPath(), [&copies] {
        return copies.valid() ? copies.get() : countRunningCopies();
    });
    if (!checks.single.alone)
        return checks;
    startup_clock::mark("entry");
    checks.server = std::make_unique<EarlyServerStart>(appDir(), std::move(checks.single.lock));
    checks.server->awaitApplication();
    checks.server->begin();
    return checks;
}

}  // namespace corvane
