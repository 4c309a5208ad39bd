// The single-instance count: copies of the program that run for the same
// user, whatever other users run on a shared machine, and only live ones:
// not a copy that is ending, nor a process the program has just forked.
#include "app/program.h"
#include "platform/process_list.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

ProcessInfo process(qint64 pid, qint64 uid, const QString& argv0, const QString& comm = QString(), qint64 ppid = 1)
{
    ProcessInfo p;
    p.pid = pid;
    p.uid = uid;
    p.ppid = ppid;
    p.comm = comm.isEmpty() ? argv0.section(u'/', -1).left(15) : comm;
    if (!argv0.isEmpty()) {
        p.arguments = {argv0};
        p.programName = argv0.section(u'/', -1);
    }
    return p;
}

TEST(RunningCopies, CountsOnlyTheCopiesOfTheSameUser)
{
    const qint64 me = 1000, other = 1001;
    const ProcessInfo mine = process(10, me, QStringLiteral("/opt/corvane/corvane"));
    const ProcessInfo secondMine = process(11, me, QStringLiteral("./Corvane"));
    const ProcessInfo theirs = process(20, other, QStringLiteral("/opt/corvane/corvane"));
    const ProcessInfo theirsToo = process(21, other, QStringLiteral("corvane"));
    const ProcessInfo rootCopy = process(22, 0, QStringLiteral("/usr/bin/corvane"));
    const ProcessInfo unrelated = process(30, me, QStringLiteral("/usr/bin/corvane-updater"));
    const ProcessInfo shell = process(31, me, QStringLiteral("bash"));
    const ProcessInfo byKernelName = process(12, me, QString(), QStringLiteral("corvane"));
    const ProcessInfo ending = process(13, me, QStringLiteral("/opt/corvane/corvane"), QStringLiteral("corvane-ending"));
    // What the program forks (its database server) before the exec.
    const ProcessInfo forked = process(14, me, QStringLiteral("/opt/corvane/corvane"), QString(), 10);
    const ProcessInfo forkedByOther = process(15, other, QStringLiteral("/opt/corvane/corvane"), QString(), 20);
    const ProcessInfo startedByShell = process(16, me, QStringLiteral("corvane"), QString(), 31);
    const struct Case {
        const char* name;
        QList<ProcessInfo> list;
        int copies;
    } cases[] = {
        {"alone", {mine, shell, unrelated}, 1},
        {"other users' copies do not block", {mine, theirs, theirsToo, rootCopy}, 1},
        {"a second copy of the same user does", {mine, theirs, secondMine}, 2},
        // Its command line reads empty: it has let its memory go, on its way out.
        {"a process known only by its kernel name", {mine, byKernelName}, 1},
        {"a copy whose shutdown has begun", {mine, ending}, 1},
        {"a copy's child before its exec", {mine, forked}, 1},
        {"a child of an ending copy", {mine, ending, process(17, me, QStringLiteral("corvane"), QString(), 13)}, 1},
        {"a copy started from a shell", {mine, shell, startedByShell}, 2},
        {"only other users' copies", {theirs, rootCopy, shell, forkedByOther}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(countRunningCopies(c.list, me), c.copies) << c.name;
    // The same list seen by the other user.
    EXPECT_EQ(countRunningCopies({mine, secondMine, theirs, theirsToo}, other), 2);
}

}  // namespace
}  // namespace corvane
