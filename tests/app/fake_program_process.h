#pragma once
// The process as a test's program run sees it: a set number of running
// copies, and an end and a restart that are counted instead of done.
#include "app/program.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace corvane::test {

struct FakeProgramProcess final : ProgramProcess {
    int copies = 1;
    // Runs at every count of the copies (the start-up's first pass asks).
    std::function<void()> onCount;
    int ended = 0;
    // Runs at the end (a test whose process must really end sets it).
    std::function<void()> onEnd;
    // The command of every restart, and whether a copy "starts".
    QList<StartCommand> restarts;
    bool restartStarts = false;

    int runningCopies() override
    {
        if (onCount)
            onCount();
        return copies;
    }
    void endProcess() override
    {
        ++ended;
        if (onEnd)
            onEnd();
    }
    bool startAgain(const StartCommand& command) override
    {
        restarts << command;
        return restartStarts;
    }
};

}  // namespace corvane::test
