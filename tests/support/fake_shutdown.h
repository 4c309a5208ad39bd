/*
 * Lets one object play all three parts of a Shutdown: attach() points every slot at the fake, and
 * each override forwards to the field of the same name in `calls`. An override looks at its field
 * when it is called, so a test can set or replace fields after attach() too. The fake keeps no
 * state of its own besides these fields. The shutdown holds the fake's address, so the fake has to
 * stay alive for as long as the shutdown may run.
 */
#pragma once
// A shutdown's parts for tests: every step a plain function field
// (ShutdownCalls) that a test fills or leaves empty; an empty step does
// nothing and the server button reads up.
#include "shell/shutdown.h"

#include <functional>

namespace corvane::test {

struct ShutdownCalls {
    std::function<void()> save_all_objects;
    std::function<bool()> serverButtonDown;
    std::function<void()> releaseServerButton;
    std::function<void()> disconnect_base;
    std::function<void()> disconnect_remote;
    std::function<void()> stopWorkers;
    std::function<void()> stopPrivateServer;
    std::function<void()> processEvents;
    std::function<void()> endProcess;
    std::function<void()> get_pos_windows;
    std::function<void()> stopPrerender;
    std::function<void()> closeComPort;
};

class FakeShutdown : public ShutdownProgram, public ShutdownMap, public ShutdownComPort {
public:
    ShutdownCalls calls;

    // The three pointers are the same object seen through its three bases, so one test can record
    // the order of steps across all the parts.
    ShutdownParts parts() { return ShutdownParts{this, this, this}; }
    void attach(Shutdown& shutdown) { shutdown.parts() = parts(); }

    void save_all_objects() override
    {
        // Calling an empty std::function throws std::bad_function_call, so the field is tested
        // first.
        if (calls.save_all_objects)
            calls.save_all_objects();
    }
    bool serverButtonDown() override { return calls.serverButtonDown ? calls.serverButtonDown() : false; }
    void releaseServerButton() override
    {
        if (calls.releaseServerButton)
            calls.releaseServerButton();
    }
    void disconnect_base() override
    {
        if (calls.disconnect_base)
            calls.disconnect_base();
    }
    void disconnect_remote() override
    {
        if (calls.disconnect_remote)
            calls.disconnect_remote();
    }
    void stopWorkers() override
    {
        if (calls.stopWorkers)
            calls.stopWorkers();
    }
    void stopPrivateServer() override
    {
        if (calls.stopPrivateServer)
            calls.stopPrivateServer();
    }
    void processEvents() override
    {
        if (calls.processEvents)
            calls.processEvents();
    }
    void endProcess() override
    {
        if (calls.endProcess)
            calls.endProcess();
    }
    void get_pos_windows() override
    {
        if (calls.get_pos_windows)
            calls.get_pos_windows();
    }
    void stopPrerender() override
    {
        if (calls.stopPrerender)
            calls.stopPrerender();
    }
    void closeComPort() override
    {
        if (calls.closeComPort)
            calls.closeComPort();
    }
};

}  // namespace corvane::test
