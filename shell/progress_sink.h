#pragma once
// Where a long piece of work on the caller's thread tells how far it got:
// after a step, how many of how many are done. A receiver may show it and
// run window messages there.
namespace corvane {

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void progress(int done, int total) = 0;
};

}  // namespace corvane
