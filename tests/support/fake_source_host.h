#pragma once
// The data-source modes' host for tests that only need mode 3: whether the
// tracker server runs comes from the test; the remote database and the
// reload after a download do nothing.
#include "intake/source_modes.h"

#include <functional>

namespace corvane::test {

class TrackerOnlyHost : public SourceModesHost {
public:
    explicit TrackerOnlyHost(std::function<bool()> active) : active_(std::move(active)) {}

    void connect_remote(LinkState&, bool) override {}
    void disconnect_remote() override {}
    bool trackerServerActive() override { return active_(); }
    void preselectNewData() override {}
    void reset_time() override {}
    void reset_alarm() override {}
    void refresh_all() override {}
    void btSelectClick() override {}
    void refresh_alarm() override {}
    void refresh_scr() override {}

private:
    std::function<bool()> active_;
};

}  // namespace corvane::test
