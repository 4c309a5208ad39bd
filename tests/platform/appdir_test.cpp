/*
 * Checks how the data root is chosen and cached, and how a --home argument changes it. An explicit
 * setAppDir wins over CORVANE_HOME, which wins over XDG_DATA_HOME. The choice is kept between
 * calls, so the tests call setAppDir with a null string to have it made again, and the fixture
 * does so after each test.
 */
#include "platform/appdir.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Sets or clears an environment variable for one scope.
class EnvOverride {
public:
    // The old value is read in the initialiser list, before the body changes it. A null value
    // unsets the variable, an empty one does not.
    EnvOverride(const char* name, const QByteArray& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvOverride()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

class AppDirTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_tmp.isValid()); }
    void TearDown() override { setAppDir(QString()); }
    QTemporaryDir m_tmp;
};

TEST_F(AppDirTest, ChoosesOverrideThenHomeVariableThenXdg)
{
    const QString home = m_tmp.filePath("home");
    const QString xdg = m_tmp.filePath("xdg");
    EnvOverride e1("CORVANE_HOME", QFile::encodeName(home));
    EnvOverride e2("XDG_DATA_HOME", QFile::encodeName(xdg));

    setAppDir(m_tmp.filePath("given"));
    EXPECT_EQ(appDir(), m_tmp.filePath("given") + "/");
    EXPECT_TRUE(QDir(m_tmp.filePath("given")).exists());

    setAppDir(QString());
    EXPECT_EQ(appDir(), home + "/");

    // e1 still restores the outer value when the scope ends.
    qunsetenv("CORVANE_HOME");
    setAppDir(QString());  // forget the cached choice
    EXPECT_EQ(appDir(), xdg + "/corvane/");
    EXPECT_TRUE(QDir(xdg + "/corvane").exists());
}

TEST_F(AppDirTest, TakesTheHomeArgument)
{
    // "%T" stands for the temporary folder.
    struct Case {
        QStringList args;
        bool ok;
        QStringList rest;
        QString dir;  // the data root afterwards
    } cases[] = {
        {{"corvane", "--home", "%T/a", "-u", "x"}, true, {"corvane", "-u", "x"}, "%T/a/"},
        {{"corvane", "--home=%T/b"}, true, {"corvane"}, "%T/b/"},
        {{"corvane", "-at"}, true, {"corvane", "-at"}, "%T/before/"},
        {{"corvane", "--home"}, false, {"corvane", "--home"}, "%T/before/"},
    };
    const auto expand = [&](QStringList list) {
        for (QString& s : list)
            s.replace("%T", m_tmp.path());
        return list;
    };
    for (const Case& c : cases) {
        // A known root before each case shows that a missing option or a missing value leaves it
        // unchanged.
        setAppDir(m_tmp.filePath("before"));
        QStringList args = expand(c.args);
        EXPECT_EQ(takeHomeArgument(args), c.ok) << c.args.join(' ').toStdString();
        EXPECT_EQ(args, expand(c.rest)) << c.args.join(' ').toStdString();
        EXPECT_EQ(appDir(), expand({c.dir}).first()) << c.args.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace corvane
