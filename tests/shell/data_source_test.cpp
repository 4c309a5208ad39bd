// The descriptions of the data sources: every fact of each of the seven
// modes and of a stored number that names none, as the program relies on
// them (the options dialog, the start-up's login, the downloads, the
// message tables, the objects directory).
#include "shell/data_source.h"
#include "shell/settings.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

using enum SourceControl;
using Ch = SourceChannel;
using Del = SourceDelivery;
using Sync = DirectorySync;

// The rows below fill this struct by position. The order of its members must match theirs, as two
// neighbouring flags could change places without a compile error.
struct Facts {
    int stored;
    const char* caption;
    Ch channel;
    Del delivery;
    // 0 for a source without a service generation. The channel does not settle it: modes 0 and 4
    // both read a remote database, with 1 and 0.
    int generation;
    bool perObject;
    bool personalAccount;      // the login belongs to the personal account
    // This and the next flag differ in mode 6 alone, where the login is asked for only if the
    // argument is true. Sources that deliver by themselves ask in neither case.
    bool loginAskedWithoutCab; // needsServiceLogin(false)
    bool loginAskedWithCab;    // needsServiceLogin(true)
    // The groups of fields that the source shows, joined as bit flags and compared as a whole, so
    // an extra group fails as well as a missing one.
    SourceControls controls;
    // -1 where the source does not fix the speed; mode 5 alone fixes it, at item 9.
    int comSpeedItem;
    Sync directory;
};

// The last two rows take the first number after the known modes and the largest that the stored
// byte can hold.
const Facts kFacts[] = {
    {0, "Удаленная база данных MySQL", Ch::RemoteDatabase, Del::OnRequest, 1, false, false, true, true,
     RemoteDatabaseFields | ServiceLoginFields | AccountButtons | MessageCounter | DevicePasswordField
         | IgnorePasswordBox | TimeoutField | LinkCheckFields,
     -1, Sync::Sends},
    {1, "Удаленный сервис \"Tarvisk\"", Ch::Service, Del::OnRequest, 1, false, false, true, true,
     ServiceHostFields | ServiceLoginFields | AccountButtons | MessageCounter | DevicePasswordField
         | IgnorePasswordBox | TimeoutField | LinkCheckFields | ProxyFields,
     -1, Sync::Sends},
    {2, "GPS-приемник, на COM-порту", Ch::NmeaReceiver, Del::ByItself, 0, false, false, false, false,
     TimeoutField | ComPortFields, -1, Sync::NotSupported},
    {3, "Удаленные приборы \"Tarvisk\"", Ch::TrackerServer, Del::ByItself, 0, false, false, false, false,
     DevicePasswordField | IgnorePasswordBox | TimeoutField | TcpServerFields, -1, Sync::NotSupported},
    {4, "Локальная база другого компьютера", Ch::RemoteDatabase, Del::OnRequest, 0, false, false, true, true,
     RemoteDatabaseFields | MessageCounter | TimeoutField | LinkCheckFields, -1, Sync::NotSupported},
    {5, "Прибор \"Tarvisk\" на COM-порту", Ch::DeviceOnComPort, Del::ByItself, 0, false, false, false, false,
     TimeoutField | ComPortFields, 9, Sync::NothingToSend},
    {6, "Удаленный сервис \"Tarvisk-5\"", Ch::Service, Del::OnRequest, 5, true, true, false, true,
     ServiceHostFields | ServiceLoginFields | PersonalAccountBox | IgnorePasswordBox | TimeoutField
         | LinkCheckFields | ProxyFields | CompressionBox,
     -1, Sync::Sends},
    // Numbers that name no mode: nothing connects or arrives, only the
    // time-out is shown, and the login and the directory go as for the
    // sources that do not deliver by themselves.
    {7, "", Ch::None, Del::None, 0, false, false, true, true, static_cast<quint32>(TimeoutField), -1, Sync::Sends},
    {255, "", Ch::None, Del::None, 0, false, false, true, true, static_cast<quint32>(TimeoutField), -1,
     Sync::Sends},
};

TEST(DataSourceKinds, EachStoredNumberHasTheFactsOfItsSource)
{
    for (const Facts& f : kFacts) {
        // Adds the stored number to any failure in the loop, since the checks themselves do not
        // print it.
        SCOPED_TRACE(f.stored);
        Settings settings;
        // The number goes in through the settings, so the test also covers how source() passes on
        // a number that names no mode.
        settings.dataSource = quint8(f.stored);
        const DataSource mode = settings.source();
        const SourceKind& kind = sourceKind(mode);
        const bool known = f.stored < kDataSourceCount;
        EXPECT_EQ(kind.known(), known);
        // Unknown numbers share one description, so its mode cannot match each of them and is left
        // unchecked.
        if (known)
            EXPECT_EQ(toInt(kind.mode()), f.stored);
        EXPECT_EQ(kind.caption(), QString::fromUtf8(f.caption));
        EXPECT_EQ(kind.channel(), f.channel);
        EXPECT_EQ(kind.delivery(), f.delivery);
        // Downloading and delivering are not opposites: for an unknown number both are false.
        EXPECT_EQ(kind.downloads(), f.delivery == Del::OnRequest);
        EXPECT_EQ(kind.delivers(), f.delivery == Del::ByItself);
        EXPECT_EQ(kind.usesComPort(), f.channel == Ch::NmeaReceiver || f.channel == Ch::DeviceOnComPort);
        EXPECT_EQ(kind.serviceGeneration(), f.generation);
        // Modes 0 and 4 use the same channel, so these two questions are what tells the service's
        // database from another workstation's.
        EXPECT_EQ(kind.readsServiceDatabase(), f.stored == 0);
        EXPECT_EQ(kind.readsWorkstationDatabase(), f.stored == 4);
        EXPECT_EQ(kind.perObjectTables(), f.perObject);
        // The free function takes the mode and has to agree with the description's own answer.
        EXPECT_EQ(perObjectTables(mode), f.perObject);
        EXPECT_EQ(kind.personalAccountLogin(), f.personalAccount);
        EXPECT_EQ(kind.needsServiceLogin(false), f.loginAskedWithoutCab);
        EXPECT_EQ(kind.needsServiceLogin(true), f.loginAskedWithCab);
        EXPECT_EQ(kind.optionControls(), f.controls);
        // The time-out is in every row, unknown numbers included.
        EXPECT_TRUE(kind.showsControls(TimeoutField));
        // The port fields must appear exactly where a port is used, in modes 2 and 5.
        EXPECT_EQ(kind.showsControls(ComPortFields), kind.usesComPort());
        EXPECT_EQ(kind.fixedComSpeedItem(), f.comSpeedItem);
        EXPECT_EQ(kind.directorySync(), f.directory);
    }
}

TEST(DataSourceKinds, EveryModeIsRegisteredOnceWithACaptionOfItsOwn)
{
    QStringList captions;
    for (int n = 0; n < kDataSourceCount; ++n) {
        const SourceKind& kind = sourceKind(toDataSource(n));
        // A description registered under the wrong number would be found here.
        EXPECT_EQ(kind.mode(), toDataSource(n));
        EXPECT_FALSE(kind.caption().isEmpty()) << n;
        // Looked up before the caption is added, otherwise it would find itself.
        EXPECT_FALSE(captions.contains(kind.caption())) << n;
        captions << kind.caption();
    }
    // Every unknown number shares the one unknown description.
    EXPECT_EQ(&sourceKind(toDataSource(kDataSourceCount)), &sourceKind(toDataSource(200)));
    EXPECT_FALSE(sourceKind(toDataSource(200)).known());
}

TEST(DataSourceKinds, AScratchCopyOfEitherLayoutIsReadThroughAModeOfThatLayout)
{
    // Of the known modes, only 6 keeps tables per object, so it is the one that can answer for
    // that layout.
    EXPECT_TRUE(perObjectTables(sourceWithTables(true)));
    EXPECT_FALSE(perObjectTables(sourceWithTables(false)));
    EXPECT_TRUE(isKnown(sourceWithTables(true)));
    // Needed beside the layout check, because unknown numbers also report no tables per object and
    // would pass that check alone.
    EXPECT_TRUE(isKnown(sourceWithTables(false)));
}

}  // namespace CORVANE_TU
}  // namespace corvane
