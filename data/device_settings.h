#pragma once
// The settings of a tracking device kept with every object: `hard`, the
// settings prepared for sending, and `hard2`, the settings last read back.
// Stored in the blobs `hard` and `hard2` of gps_objects as "hard.blb": a
// sequence of records of one tag byte, one length byte and the data, with
// no header and no checksum. The device programmer and the remote service
// exchange the same bytes.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

#include <array>

namespace corvane {

struct sim {
    quint8 sim_id = 0;
    QString pin;
    QString apn;
    QString login;
    QString password;
    quint8 sim_flags = 0;  // bit 0: active card; bit 2 clear: automatic network selection
};

struct phone {
    QString number;  // at most kPhoneLength characters
    bool enabled = false;

    static constexpr int kPhoneLength = 15;
};

struct gpr {
    QString host;
    quint16 port = 0;
    sim sim1;
    sim sim2;
    std::array<phone, 4> phones;
    quint8 call_output = 0;     // switch the digital output on at an incoming call
    quint8 output_seconds = 0;  // 0..60; 0: until an SMS or a call
    std::array<quint8, 5> sim1_number{};  // packed phone numbers, copied as stored
    std::array<quint8, 5> sim2_number{};
};

struct hrd {
    std::array<quint8, 64> block{};  // bytes 3 and 4: id_obj, low byte first
    corvane::gpr gpr;
};

bool operator==(const sim& a, const sim& b);
bool operator==(const phone& a, const phone& b);
bool operator==(const gpr& a, const gpr& b);
bool operator==(const hrd& a, const hrd& b);

// The fixed values of a new object's device settings.
inline constexpr quint16 kDefaultDevicePort = 20000;
inline constexpr char kSim1DefaultApn[] = "internet.sorvatu";
inline constexpr char kSim1DefaultCredential[] = "sorvatu";  // login and password
inline constexpr char kSim2DefaultApn[] = "internet.pkq";
inline constexpr char kSim2DefaultCredential[] = "pkq";

// Byte limits of the format (one length byte per record).
inline constexpr int kMaxHostBytes = 252;
inline constexpr int kMaxPinBytes = 254;
inline constexpr int kMaxApnLoginPasswordBytes = 252;

// The settings a device gets when its blob is empty: the standard 64-byte
// parameter block with id_obj in bytes 3 and 4, the remote service's host,
// port 20000, the two operators' SIM cards, no phones.
hrd defaultHard(qint32 idObj);

// create_hard_file: the 18 records of `h` in their fixed order. Texts are
// written as cp1251; a text longer than its record allows is cut (host to
// 252 bytes, PIN to 254, APN + login + password to 252 together, phones to
// 15 characters), NUL characters are dropped, so every length byte is true.
QByteArray create_hard_file(const hrd& h);

// load_hard_blb / load_hard2_blb: reads hard.blb bytes into `h`. Fields the
// bytes hold no record for keep their values. Reading stops quietly at the
// end of the bytes or inside a record; what was read so far stays. Unknown
// tags are skipped with their data. The result is the id_obj in bytes 3
// and 4 of the block read (byte 3 + 256 x byte 4), 0 when no block record
// reached byte 4.
qint32 load_hard_blb(const QByteArray& bytes, hrd& h);

// The same with files (the device programmer's "save" and "load"). The
// file is written through QSaveFile. A missing or unreadable file leaves
// `h` unchanged and gives 0 / false.
bool save_hard_file(const QString& path, const hrd& h, QString* error = nullptr);
qint32 load_hard_file(const QString& path, hrd& h);

// save_hard_obj: stores create_hard_file(h) in blob `column` ("hard" or
// "hard2") of the gps_objects row with this id. Throws DbError.
void save_hard_obj(QSqlDatabase& db, qint64 rowId, const hrd& h,
                   const QString& column = QStringLiteral("hard"));

}  // namespace corvane
