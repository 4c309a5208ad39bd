#pragma once
// Where the messages of the tracked objects come from: the seven data-source
// modes. The settings store the mode as its number (setting `dataSource`,
// the item index of the options dialog's source list), converted once by
// toDataSource. What a mode means for the rest of the program is its
// description, a SourceKind: the code asks the description
// (`sourceKind(mode).needsServiceLogin(...)`, `.perObjectTables()`,
// `.channel()`) and does not compare the mode values.
//
// How to add a source:
//  1. shell/data_source.h: a value at the end of DataSource, and
//     kDataSourceCount one more (the stored number and the options list's
//     item index).
//  2. shell/data_sources.cpp: one SourceKind subclass stating its facts, and
//     one line in the registry's list. The options dialog lists its caption
//     by itself; shell/texts/english.txt gets the caption's English line
//     (cbSourceData.item[N]).
//  3. tests/shell/data_source_test.cpp: one row in the table of facts.
//  4. Only when its facts need something new: a SourceChannel (then
//     intake/source_modes.cpp connects it and intake/download_worker.cpp or
//     its server receives it), or a SourceControl group of option controls
//     (shell/options_sources.cpp names the group's controls).
#include <QString>
#include <QtGlobal>

namespace corvane {

enum class DataSource : quint8 {
    RemoteMySql = 0,       // the remote service's MySQL database
    Service = 1,           // remote service, generation 1
    NmeaCom = 2,           // NMEA GPS receiver on a COM port
    TrackerServer = 3,     // devices of the tracker TCP server
    OtherWorkstation = 4,  // the local database of another workstation
    DeviceCom = 5,         // a device on a COM port
    Service5 = 6,          // remote service, generation 5: one message table per object
};

inline constexpr int kDataSourceCount = 7;

// The mode a fresh setting holds (stored 0).
inline constexpr DataSource kDefaultDataSource = DataSource::RemoteMySql;

// The mode of a stored number. A number outside 0..6 stays as it is: it
// matches none of the named modes, and its description is the unknown
// source's.
constexpr DataSource toDataSource(int stored)
{
    return static_cast<DataSource>(static_cast<quint8>(stored));
}

// The number the settings store for a mode.
constexpr int toInt(DataSource source)
{
    return static_cast<int>(source);
}

// Whether the mode is one of the seven.
constexpr bool isKnown(DataSource source)
{
    return toInt(source) < kDataSourceCount;
}

// How the messages of a source reach the program.
enum class SourceDelivery : quint8 {
    None,       // nothing arrives (an unknown source)
    OnRequest,  // downloaded on the dispatcher's request or the tracking timer's
    ByItself,   // the source sends them as they come (a server or a port)
};

// What connects to a source and takes its messages.
enum class SourceChannel : quint8 {
    None,
    RemoteDatabase,  // the remote download reads a MySQL database (connect_remote)
    Service,         // the remote service's protocol (connect_remote2, ServiceDownload)
    NmeaReceiver,    // the COM port reads an NMEA receiver (connect_to_gps)
    TrackerServer,   // the devices connect to the tracker TCP server
    DeviceOnComPort, // the COM port polls a device (connect_to_tarvisk)
};

// The groups of source-bound controls of the options dialog (refresh_src);
// shell/options_sources.cpp names the controls of each group.
enum class SourceControl : quint32 {
    RemoteDatabaseFields = 1u << 0,  // the remote database's host, port, user, password, name
    ServiceHostFields = 1u << 1,     // the remote service's host and port
    ServiceLoginFields = 1u << 2,    // the service login and password
    PersonalAccountBox = 1u << 3,    // chCab
    AccountButtons = 1u << 4,        // change, demo, clean
    MessageCounter = 1u << 5,        // the last message's number
    DevicePasswordField = 1u << 6,   // edPassword_hard
    IgnorePasswordBox = 1u << 7,     // chIgnore
    TimeoutField = 1u << 8,          // spTimeOut (every source, the unknown one too)
    ComPortFields = 1u << 9,         // port, speed, period
    TcpServerFields = 1u << 10,      // the tracker server's port and group
    LinkCheckFields = 1u << 11,      // ping before connecting, bad-link counting
    ProxyFields = 1u << 12,          // the proxy groups
    CompressionBox = 1u << 13,       // chCompress
};
// A set of groups.
using SourceControls = quint32;
constexpr SourceControls operator|(SourceControl a, SourceControl b)
{
    return static_cast<quint32>(a) | static_cast<quint32>(b);
}
constexpr SourceControls operator|(SourceControls a, SourceControl b)
{
    return a | static_cast<quint32>(b);
}

// What sending the objects directory (TeButton2Click) does with a source.
enum class DirectorySync : quint8 {
    Sends,          // uploads it (DirectoryUpload)
    NotSupported,   // says that the source takes no directory
    NothingToSend,  // nothing to send: reported done at once
};

// The description of a data source. One subclass per mode lives in
// shell/data_sources.cpp; the objects are immutable and shared by every
// thread.
class SourceKind {
public:
    virtual ~SourceKind() = default;

    // Its mode; the unknown source's is toDataSource(kDataSourceCount)
    // whatever number it was asked for.
    virtual DataSource mode() const = 0;
    bool known() const { return isKnown(mode()); }
    // Its caption in the options dialog's source list and the status log;
    // empty for an unknown source.
    virtual QString caption() const = 0;

    virtual SourceChannel channel() const = 0;
    // How its messages arrive (follows the channel).
    SourceDelivery delivery() const;
    bool downloads() const { return delivery() == SourceDelivery::OnRequest; }
    bool delivers() const { return delivery() == SourceDelivery::ByItself; }
    bool usesComPort() const
    {
        return channel() == SourceChannel::NmeaReceiver || channel() == SourceChannel::DeviceOnComPort;
    }

    // The generation of the remote service whose account and objects it
    // uses: 1 (its MySQL database or its first protocol), 5, or 0 (none).
    // Generation 1 identifies objects by IMEI and lets the account be
    // changed; generation 5 keeps hex IMEIs, device passwords and remote
    // programming.
    virtual int serviceGeneration() const { return 0; }
    // A RemoteDatabase channel reads the service's database (`user<uid>`)
    // or another workstation's (`gps_objects`, `gps_coords`).
    bool readsServiceDatabase() const
    {
        return channel() == SourceChannel::RemoteDatabase && serviceGeneration() != 0;
    }
    bool readsWorkstationDatabase() const
    {
        return channel() == SourceChannel::RemoteDatabase && serviceGeneration() == 0;
    }

    // Messages kept in one table per object ("sgps_coords<id>") instead of
    // the shared "gps_coords".
    virtual bool perObjectTables() const { return false; }

    // The service login belongs to the personal account (chCab): asked for
    // and editable only while that is checked.
    virtual bool personalAccountLogin() const { return false; }
    // Whether the start-up asks for a missing service login: not for a
    // source that delivers by itself, nor for a personal-account login
    // while the personal account is off.
    bool needsServiceLogin(bool personalAccount) const;

    // The options dialog's controls it shows.
    virtual SourceControls optionControls() const = 0;
    bool showsControls(SourceControl group) const
    {
        return (optionControls() & static_cast<quint32>(group)) != 0;
    }
    // The COM speed item it fixes (the combo disabled), or -1: free.
    virtual int fixedComSpeedItem() const { return -1; }

    virtual DirectorySync directorySync() const { return DirectorySync::NotSupported; }
};

// The description of a mode; an unknown number gets the unknown source's.
const SourceKind& sourceKind(DataSource mode);

// sourceKind(source).perObjectTables().
bool perObjectTables(DataSource source);

// The first mode whose messages have the given table layout (to read a
// scratch copy kept in the other layout).
DataSource sourceWithTables(bool perObject);

}  // namespace corvane
