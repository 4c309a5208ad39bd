// The seven data sources and the unknown one, and their registry.
#include "shell/data_source.h"

#include <array>

namespace corvane {
namespace {

using enum SourceControl;

// The RemoteDatabase channel together with a non-zero generation is what makes
// readsServiceDatabase() true. Without the serviceGeneration override this source would count as a
// reader of another workstation's database, as OtherWorkstationSource does.
class RemoteMySqlSource final : public SourceKind {
public:
    DataSource mode() const override { return DataSource::RemoteMySql; }
    QString caption() const override { return QStringLiteral("Удаленная база данных MySQL"); }
    SourceChannel channel() const override { return SourceChannel::RemoteDatabase; }
    int serviceGeneration() const override { return 1; }
    SourceControls optionControls() const override
    {
        // The first | joins two SourceControl values into a SourceControls mask, and each further
        // one adds a group through the second overload. showsControls() later tests a single bit
        // of this mask.
        return RemoteDatabaseFields | ServiceLoginFields | AccountButtons | MessageCounter | DevicePasswordField
               | IgnorePasswordBox | TimeoutField | LinkCheckFields;
    }
    DirectorySync directorySync() const override { return DirectorySync::Sends; }
};

// Shares the Service channel with Service5Source, so the channel alone does not tell the two
// apart: serviceGeneration() does, 1 here and 5 there.
class ServiceSource final : public SourceKind {
public:
    DataSource mode() const override { return DataSource::Service; }
    QString caption() const override { return QStringLiteral("Удаленный сервис \"Tarvisk\""); }
    SourceChannel channel() const override { return SourceChannel::Service; }
    int serviceGeneration() const override { return 1; }
    SourceControls optionControls() const override
    {
        return ServiceHostFields | ServiceLoginFields | AccountButtons | MessageCounter | DevicePasswordField
               | IgnorePasswordBox | TimeoutField | LinkCheckFields | ProxyFields;
    }
    DirectorySync directorySync() const override { return DirectorySync::Sends; }
};

// The NmeaReceiver channel makes delivery() ByItself, so needsServiceLogin() is false whatever the
// personal account. The facts left at their defaults count too: generation 0, shared message
// table, free COM speed, directory not supported.
class NmeaComSource final : public SourceKind {
public:
    DataSource mode() const override { return DataSource::NmeaCom; }
    QString caption() const override { return QStringLiteral("GPS-приемник, на COM-порту"); }
    SourceChannel channel() const override { return SourceChannel::NmeaReceiver; }
    SourceControls optionControls() const override { return TimeoutField | ComPortFields; }
};

// Delivers by itself like the COM sources, but usesComPort() is false for its channel, so it shows
// the TCP server's fields instead of the port's.
class TrackerServerSource final : public SourceKind {
public:
    DataSource mode() const override { return DataSource::TrackerServer; }
    QString caption() const override { return QStringLiteral("Удаленные приборы \"Tarvisk\""); }
    SourceChannel channel() const override { return SourceChannel::TrackerServer; }
    SourceControls optionControls() const override
    {
        return DevicePasswordField | IgnorePasswordBox | TimeoutField | TcpServerFields;
    }
};

// The inherited generation 0 is a fact here: on the RemoteDatabase channel it makes
// readsWorkstationDatabase() true. Overriding it would switch the source to the service's database
// layout.
class OtherWorkstationSource final : public SourceKind {
public:
    DataSource mode() const override { return DataSource::OtherWorkstation; }
    QString caption() const override { return QStringLiteral("Локальная база другого компьютера"); }
    SourceChannel channel() const override { return SourceChannel::RemoteDatabase; }
    SourceControls optionControls() const override
    {
        return RemoteDatabaseFields | MessageCounter | TimeoutField | LinkCheckFields;
    }
};

class DeviceComSource final : public SourceKind {
public:
    // The device speaks at 38400 baud: this item of the speed list.
    static constexpr int kComSpeedItem = 9;

    DataSource mode() const override { return DataSource::DeviceCom; }
    QString caption() const override { return QStringLiteral("Прибор \"Tarvisk\" на COM-порту"); }
    SourceChannel channel() const override { return SourceChannel::DeviceOnComPort; }
    SourceControls optionControls() const override { return TimeoutField | ComPortFields; }
    // This is a position in the speed combo, not a baud rate, so it has to change together with
    // the order of that list.
    int fixedComSpeedItem() const override { return kComSpeedItem; }
    DirectorySync directorySync() const override { return DirectorySync::NothingToSend; }
};

class Service5Source final : public SourceKind {
public:
    DataSource mode() const override { return DataSource::Service5; }
    QString caption() const override { return QStringLiteral("Удаленный сервис \"Tarvisk-5\""); }
    SourceChannel channel() const override { return SourceChannel::Service; }
    int serviceGeneration() const override { return 5; }
    // The one listed source with per-object tables, hence the answer of sourceWithTables(true).
    bool perObjectTables() const override { return true; }
    // With this true, needsServiceLogin() comes down to the personalAccount flag it is given,
    // because this source does not deliver by itself.
    bool personalAccountLogin() const override { return true; }
    SourceControls optionControls() const override
    {
        return ServiceHostFields | ServiceLoginFields | PersonalAccountBox | IgnorePasswordBox | TimeoutField
               | LinkCheckFields | ProxyFields | CompressionBox;
    }
    DirectorySync directorySync() const override { return DirectorySync::Sends; }
};

// A stored number that names no mode: nothing connects or arrives and the
// options show only the time-out. The start-up still asks for a missing
// service login and the objects directory goes to the remote database, as
// for every source that is not known to deliver by itself.
class UnknownSource final : public SourceKind {
public:
    // One past the last mode, 7 while there are seven, so isKnown() and with it known() are false.
    // It moves along when kDataSourceCount grows.
    DataSource mode() const override { return toDataSource(kDataSourceCount); }
    QString caption() const override { return QString(); }
    SourceChannel channel() const override { return SourceChannel::None; }
    // A single SourceControl does not convert to the integer mask implicitly. The other sources
    // get their mask from operator|, but one group alone needs the cast.
    SourceControls optionControls() const override { return static_cast<quint32>(TimeoutField); }
    DirectorySync directorySync() const override { return DirectorySync::Sends; }
};

// The one object of a source.
template <class Kind>
const SourceKind* sole()
{
    // Each Kind instantiates its own function and so its own static, built once on first use even
    // when threads race for it. The returned pointer stays valid until the program ends, and
    // callers do not own it.
    static const Kind kind;
    return &kind;
}

// The registry, by mode number.
using SourceRegistry = std::array<const SourceKind*, kDataSourceCount>;
const SourceRegistry& registry()
{
    // Every source once, in any order.
    static const SourceKind* const sources[] = {
        sole<RemoteMySqlSource>(),
        sole<ServiceSource>(),
        sole<NmeaComSource>(),
        sole<TrackerServerSource>(),
        sole<OtherWorkstationSource>(),
        sole<DeviceComSource>(),
        sole<Service5Source>(),
    };
    // The value-initialised array starts with null pointers, so a mode without a listed source
    // stays null and sourceKind() answers with the unknown source.
    static const SourceRegistry byMode = [] {
        SourceRegistry r{};
        // Each source is filed under its own mode(), which makes the list's order irrelevant. The
        // index is not checked: a listed source must have a mode below kDataSourceCount, so
        // UnknownSource may not be listed. Of two sources with the same mode the later would
        // replace the earlier.
        for (const SourceKind* kind : sources)
            r[size_t(toInt(kind->mode()))] = kind;
        return r;
    }();
    return byMode;
}

}  // namespace

SourceDelivery SourceKind::delivery() const
{
    // There is no default label, so compilers that warn about unhandled enumerators can point here
    // when a SourceChannel is added. An unhandled channel would end as None, and both downloads()
    // and delivers() would be false.
    switch (channel()) {
    case SourceChannel::RemoteDatabase:
    case SourceChannel::Service:
        return SourceDelivery::OnRequest;
    case SourceChannel::NmeaReceiver:
    case SourceChannel::TrackerServer:
    case SourceChannel::DeviceOnComPort:
        return SourceDelivery::ByItself;
    case SourceChannel::None:
        break;
    }
    return SourceDelivery::None;
}

bool SourceKind::needsServiceLogin(bool personalAccount) const
{
    if (delivers())
        return false;
    // For example, Service5 gives false with the personal account off and true with it on, while
    // RemoteMySql gives true either way.
    return !personalAccountLogin() || personalAccount;
}

const SourceKind& sourceKind(DataSource mode)
{
    const SourceKind* const unknown = sole<UnknownSource>();
    // isKnown() has to come before the lookup, since the array holds only indexes 0 to 6. A stored
    // 200 skips the registry and gets the unknown source.
    const SourceKind* const kind = isKnown(mode) ? registry()[size_t(toInt(mode))] : nullptr;
    return kind ? *kind : *unknown;
}

bool perObjectTables(DataSource source)
{
    return sourceKind(source).perObjectTables();
}

DataSource sourceWithTables(bool perObject)
{
    // Modes are tried in ascending number, so with the present sources false gives RemoteMySql at
    // 0 and true gives Service5 at 6.
    for (int n = 0; n < kDataSourceCount; ++n)
        if (sourceKind(toDataSource(n)).perObjectTables() == perObject)
            return toDataSource(n);
    return kDefaultDataSource;
}

}  // namespace corvane
