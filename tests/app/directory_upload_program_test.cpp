// The objects directory's "Синхронизировать справочник с Internet-сервисом"
// in the whole program: the active objects reach the fake service (mode 1).
#include "data/objects.h"
#include "data/windows/tfmsprobj.h"
#include "shell/language.h"
#include "tests/app/wired_program_fixture.h"
#include "tests/support/directory_store_wait.h"
#include "tests/support/fake_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QSqlQuery>

namespace corvane {
namespace CORVANE_TU {

// Clicks the directory's upload button in a wired program and reads the outcome from both ends:
// the commands the fake service logged, and the message and log line the program produced. The
// base class supplies the program, its database and the list of shown messages; this class only
// passes it a name.
class DirectoryUploadProgram : public test::WiredProgramTest {
protected:
    DirectoryUploadProgram() : WiredProgramTest(QStringLiteral("dup")) {}
};

TEST_F(DirectoryUploadProgram, TheActiveObjectsReachTheServiceAndTheCompletionIsShown)
{
    test::FakeService peer;
    ASSERT_TRUE(peer.start());
    peer.setAccount("acme", "pw");
    app().settings.dataSource = quint8(DataSource::Service);
    app().settings.serviceHost = QStringLiteral("127.0.0.1");
    app().settings.servicePort = peer.port();
    app().settings.serviceLogin = QStringLiteral("acme");
    app().settings.servicePassword = QStringLiteral("pw");
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("INSERT INTO gps_objects (id_obj, name, active) VALUES (31, 'Car31', '1'), "
                       "(32, 'Car32', '0'), (33, 'Car33', '1')"));
    // Rows written straight to the table reach the program's object list through this refresh.
    wired()->objects().refresh_objects();
    TfmSprObj* directory = app().forms.fmSprObj.data();
    ASSERT_NE(directory, nullptr);
    shown.clear();
    directory->TeButton2->click();
    // The upload may go on after the click, so the service's log is read only once the store has
    // settled.
    ASSERT_TRUE(test::settled(directory->store()));

    QStringList added;
    for (const QJsonValue& v : peer.log())
        if (v.toObject().value("cmd").toString() == "ADD")
            added << QString::number(v.toObject().value("number").toInt());
    // Object 32 has active '0' and must not be sent.
    EXPECT_EQ(added, (QStringList{"31", "33"}));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last().text, restr(1007));
    EXPECT_TRUE(logLines().contains(restr(1005)));
    EXPECT_FALSE(wired()->monitor().sources.link.linkFailed);
}

}  // namespace
}  // namespace corvane
