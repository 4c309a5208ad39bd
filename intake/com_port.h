#pragma once
// `ComPort`: the serial port of data-source modes 5 (a device polled with
// 0x19 that answers with 18-byte packets) and 2 (an NMEA receiver), with
// its timers: `tmCom` polls the device every comPeriod seconds (and, after
// the port vanished, tries to open it again), `tmTestCom` ends the
// receiver's 3 s connection test, and a one-second timer gives up a packet
// that stopped arriving half-way. Reading is event-driven on the main
// thread; nothing waits for the port.
//
// Rows are stored by a ComRowWriter on a worker, so a table another
// workstation holds never stops the port's events. A device packet is
// acknowledged with "Y" only after its row is stored (or after the record
// was dropped by the time rules), and the device is not polled while its
// row waits; a failed store sends no "Y", so the device sends the packet
// again. The receiver's rows queue behind each other and none is dropped
// while the table is held. Bad input (a cut or overlong
// packet, a wrong CRC, an overlong line, a failed store, a vanished port)
// gets one status line per burst and never stops the polling.
#include <QObject>
#include <QSerialPort>
#include <QSqlDatabase>
#include <QTimer>

#include <map>
#include <optional>

#include "data/connection.h"
#include "intake/com_packet.h"
#include "intake/com_row_writer.h"
#include "intake/nmea.h"
#include "intake/source_modes.h"

namespace corvane {

class IntakeObjects;
struct Session;
struct Settings;

// What the port asks of the rest of the program.
class ComPortHost {
public:
    virtual ~ComPortHost() = default;
    // get_select_object: the selected object's position in allObjects, -1 none.
    virtual int selectedObject() = 0;
    virtual IntakeObjects* objects() = 0;
    // The connection parameters of the database rows are stored in (the
    // writer's worker opens a connection of its own).
    virtual ConnectionParams connection() = 0;
    // The incoming-messages window takes entries (btMessGPS down or forceMessageLog).
    virtual bool messageLogOn() = 0;
    virtual void addtotable(const mess_auto_array& entries) = 0;
    virtual void refresh_bads() = 0;
    // A line of the status list.
    virtual void status(const QString& line) = 0;
    // The fix panel paGPS_ext (lb1 .. lb5).
    virtual void showFix(const NmeaPanel& panel) = 0;
    // The error message with an OK button.
    virtual void showError(const QString& title, const QString& text) = 0;
    // The local wall clock as a day count.
    virtual double localNow() = 0;
};

class ComPort : public QObject, public SourceComPort {
    Q_OBJECT
public:
    enum class Mode { Closed, Device, Nmea };

    // A packet that stopped arriving is given up after this long without a byte.
    static constexpr int kPartialPacketMs = 1000;
    static constexpr int kReceiverTestMs = 3000;

    ComPort(Settings& settings, Session& session, ComPortHost& host, QObject* parent = nullptr);
    ~ComPort() override;

    // SourceComPort.
    bool connect_to_tarvisk() override;
    bool connect_to_gps() override;
    void closeComPort() override;

    // btCOM: closes the port and opens it again for the mode of the settings.
    void btCOMClick();
    void tmComTimer();
    void tmTestComTimer();

    QTimer* tmCom() { return &tmCom_; }
    QTimer* tmTestCom() { return &tmTestCom_; }
    bool isOpen() const { return port_.isOpen(); }
    Mode mode() const { return mode_; }
    bool testing() const { return testing_; }
    const NmeaReceiver& receiver() const { return nmea_; }
    // Rows handed to the writer and not answered yet.
    int rowsWaiting() const { return writer_.waiting(); }

signals:
    // The receiver's test ended: a sentence arrived within 3 s, or not
    // (the port is closed again and the error shown).
    void receiverTested(bool received);

private:
    bool openPort(QString* error);
    void closePort();
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    void deviceBytes(const QByteArray& bytes);
    void devicePacket(int index);
    void partialTimeout();
    void nmeaBytes(const QByteArray& bytes);
    void nmeaLine(const QString& line);
    void rowStored(quint64 ticket, bool ok, const QString& error);
    void deviceRowStored(bool ok, const QString& error);
    // Polling goes on unless the device's row is waiting for its store.
    void resumePolling();
    void endTest(bool received);
    void ack();
    // A line about bad input, at most one until good input arrives again.
    void complain(const QString& line);
    void settled() { complained_ = false; }
    double tzOffset() const;

    Settings& settings_;
    Session& session_;
    ComPortHost& host_;
    QSerialPort port_;
    QTimer tmCom_;
    QTimer tmTestCom_;
    QTimer partial_;
    ComPacketFramer framer_;
    NmeaLineBuffer lines_;
    NmeaReceiver nmea_;
    Mode mode_ = Mode::Closed;
    bool testing_ = false;
    bool complained_ = false;
    bool lost_ = false;  // the port went away; tmCom tries to open it again

    // The device's packet whose row is being stored: acknowledged, shown
    // and put into the object's state once the row is in.
    struct DeviceRow {
        quint64 ticket = 0;
        int idObj = 0;
        DecodedRecord record;
        pending_row row;
    };
    std::optional<DeviceRow> deviceRow_;
    // The receiver's rows being stored, with their lines for the window.
    std::map<quint64, mess_auto> nmeaRows_;
    ComRowWriter writer_;
};

}  // namespace corvane
