#pragma once
// A test of the whole program, started once per test on a database of its
// own. A fixture derives from it and may set the settings and hooks before
// the start through beforeStart(), and answer the balloon through answer();
// every message shown is kept in `shown`.
#include "shell/language.h"
#include "tests/app/wired_run.h"

#include <memory>

namespace corvane::test {

class WiredProgramTest : public ProgramDatabaseTest {
protected:
    // The stem of the database's name (the process id is added).
    explicit WiredProgramTest(QString stem) : ProgramDatabaseTest(std::move(stem)) {}

    virtual void beforeStart() {}
    virtual int answer(const BalloonMessage& m) { return okOrYes(m); }

    void SetUp() override
    {
        ProgramDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        run_ = std::make_unique<WiredRun>(
            server,
            [this](WiredRun& r) {
                r.app.balloon.setTestHook([this](BalloonMessage& m) {
                    shown << m;
                    return answer(m);
                });
            },
            [this](WiredRun& r) {
                starting_ = &r;
                beforeStart();
            });
        ASSERT_NE(run_->form1, nullptr);
        ASSERT_FALSE(run_->app.session.startupPending);
    }
    void TearDown() override
    {
        Language::instance().setlanguage(0);
        run_.reset();
        ProgramDatabaseTest::TearDown();
    }

    // Also inside beforeStart(), while the run is being made.
    App& app() { return run().app; }
    TForm1* form1() { return run().form1; }
    WiredProgram* wired() { return run().wired.get(); }
    FrameOverride& login() { return *run().login; }
    QSqlDatabase db() { return run().db(); }
    QStringList logLines() const { return run_->logLines(); }

    QList<BalloonMessage> shown;

private:
    WiredRun& run() { return run_ ? *run_ : *starting_; }

    std::unique_ptr<WiredRun> run_;
    WiredRun* starting_ = nullptr;
};

}  // namespace corvane::test
