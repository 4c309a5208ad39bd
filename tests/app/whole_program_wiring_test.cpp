// The whole program wired as its entry wires it: nothing another subsystem
// asks for is missing and no window-state binding names a control that
// does not exist, except what the pending list owns up to.
#include "app/pending.h"
#include "tests/app/whole_program_fixture.h"

#include <QSet>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

class WholeProgramWiring : public test::WholeProgramTest {};

TEST_F(WholeProgramWiring, EveryGapIsOnThePendingListAndEveryListedGapIsStillThere)
{
    {
        const QStringList gaps = wired->gaps();
        const QStringList& pending = pendingGaps();
        QStringList unlisted;
        for (const QString& gap : gaps)
            if (!pending.contains(gap))
                unlisted << gap;
        QStringList gone;
        for (const QString& owed : pending)
            if (!gaps.contains(owed))
                gone << owed;
        EXPECT_TRUE(unlisted.isEmpty()) << "not on the pending list:\n  "
                                        << unlisted.join(QStringLiteral("\n  ")).toStdString();
        EXPECT_TRUE(gone.isEmpty()) << "built: take off the pending list:\n  "
                                    << gone.join(QStringLiteral("\n  ")).toStdString();
        EXPECT_EQ(pending.size(), QSet<QString>(pending.begin(), pending.end()).size())
            << "a gap listed twice";
    }
}

// A hook the running program calls is filled by the wiring; an unset one
// would silently skip its step (the redraw after a download, the message
// log of the tracker server, the end of the link animation).
TEST_F(WholeProgramWiring, EveryHookTheProgramCallsIsSet)
{
    const QStringList unset = wired->unsetHooks();
    EXPECT_TRUE(unset.isEmpty()) << "hooks the program calls but nobody set:\n  "
                                 << unset.join(QStringLiteral("\n  ")).toStdString();
}

}  // namespace
}  // namespace corvane
