#pragma once
// A googletest suite whose tests share one networked server: started before
// the suite's first test, removed after its last. A test fails at once when
// the server did not start. Fixtures derive from it and call its SetUp()
// first in their own.
#include "tests/support/networked_server.h"

#include <QString>
#include <gtest/gtest.h>

namespace corvane::test {

class NetworkedServerSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        startError.clear();
        server = new NetworkedServer;
        QString error;
        if (!server->start(&error))
            startError = error;
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(startError.isEmpty()) << startError.toStdString(); }

    static inline NetworkedServer* server = nullptr;
    static inline QString startError;
};

}  // namespace corvane::test
