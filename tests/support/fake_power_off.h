#pragma once
// A PowerOff for tests: counts the requests and answers as told.
#include "platform/power_off.h"

namespace corvane::test {

class FakePowerOff : public PowerOff {
public:
    explicit FakePowerOff(bool accept = true) : m_accept(accept) {}

    bool powerOff(QString* error = nullptr) override
    {
        ++m_calls;
        if (!m_accept && error)
            *error = QStringLiteral("power-off refused by the test");
        return m_accept;
    }

    int calls() const { return m_calls; }
    void setAccept(bool accept) { m_accept = accept; }

private:
    bool m_accept;
    int m_calls = 0;
};

}  // namespace corvane::test
