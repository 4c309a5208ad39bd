#pragma once
// Where the messages of the tracked objects come from: the seven data-source
// modes. The settings store the mode as its number (setting `dataSource`,
// the item index of the options dialog's source list); the code compares
// the named values and converts only where it reads or writes the setting.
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

// The mode of a stored number. A number outside 0..6 stays as it is: it
// matches none of the named modes, so every check treats it as unknown.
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

// Messages kept in one table per object ("sgps_coords<id>") instead of the
// shared "gps_coords".
constexpr bool perObjectTables(DataSource source)
{
    return source == DataSource::Service5;
}

}  // namespace corvane
