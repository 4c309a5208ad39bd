// The private server started before the windows are made, on its own:
// nothing starts on a data root another program holds or whose settings
// name a networked server. How the program takes a started server over is
// tested with the whole program (tests/app/early_server_start_test.cpp).
#include "data/early_server_start.h"
#include "platform/appdir.h"
#include "platform/instance_lock.h"
#include "shell/params_file.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(EarlyServerStart, NothingStartsOnADataRootHeldByAnotherProgramOrNamingANetworkedServer)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    setAppDir(home.path());
    const QString dataDir = appDir() + QStringLiteral("mysql/data");
    const auto writeParams = [](bool embedded) {
        ConnectionValues v = defaultConnectionValues(false);
        v.embedded = embedded;
        return writeParamsFile(appDir() + QStringLiteral("params.cip"), v);
    };
    ASSERT_TRUE(writeParams(true));
    {
        InstanceLock other(appDir() + QStringLiteral("corvane.lock"));
        ASSERT_TRUE(other.tryLock());
        EarlyServerStart early(appDir());
        early.begin();
        EXPECT_FALSE(early.begun());
        EXPECT_EQ(early.takeLock(), nullptr);
    }
    ASSERT_TRUE(writeParams(false));
    EarlyServerStart early(appDir());
    early.begin();
    EXPECT_FALSE(early.begun());
    EXPECT_EQ(early.takeLock(), nullptr);
    EXPECT_FALSE(QDir(dataDir).exists());
}

}  // namespace CORVANE_TU
}  // namespace corvane
