#pragma once
// The device programmer's form: the controls of the device settings
// pages and the record fields they stand for, one table for both
// directions. `refresh_datas` fills a form from a record; `check_form`
// checks the fields in their fixed order and writes every accepted value
// into the record (`savetobase` without the widgets and the database).
#include "data/device_settings.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace corvane {

// The values of the controls, by control name.
struct ProgramForm {
    QHash<QString, QString> text;  // edit fields
    QHash<QString, bool> ticked;   // check boxes and radio buttons
    int sched = 0;                 // item of cbSched
};

// A bit of byte 1, 2 or 40 of the parameter block: the control that sets
// it, and the radio button standing for the clear value (empty for a
// check box).
struct ProgramFlag {
    int byte;
    int bit;
    const char* set;
    const char* clear;
};

// A number of the parameter block (little-endian, `size` bytes).
struct ProgramNumber {
    const char* control;
    int byte;
    int size;
    int min;
    int max;
};

const QVector<ProgramFlag>& programFlags();
// In the order the check takes them: bytes 3, 6, then the intervals.
const QVector<ProgramNumber>& programNumbers();
// The multiplier of byte 7's low nibble.
inline constexpr char kMultiplierControl[] = "AdvEdit9";

// The modem page's fields (edit fields and check boxes), in page order.
QStringList modemEdits();
QStringList modemChecks();
// Every edit field of the parameter page, and every check box / radio.
QStringList satEdits();
QStringList satChecks();

// Pages of the pager `new2`.
inline constexpr int kSatPage = 0;
inline constexpr int kModemPage = 1;

ProgramForm refresh_datas(const hrd& h);

struct ProgramCheck {
    bool ok = true;
    QStringList bad;   // the controls marked, in checking order
    int page = -1;     // the page of the last bad field, -1: none
};

// Checks the form against its ranges and writes accepted values into `h`
// (values accepted before a failure stay written).
ProgramCheck check_form(const ProgramForm& form, hrd& h);

// Whether a settings record for update, read over the object's record
// `current` (fields the record does not hold keep their values), passes
// the field check: the programmer stores it only then, and only then asks
// for the actual settings.
bool updateSettingsPass(const hrd& current, const QByteArray& record);

// The enabling rules: the state of every control the rules govern.
QHash<QString, bool> enabling(const ProgramForm& form);

// 5-byte little-endian numbers of the SIM cards.
qint64 simNumberValue(const std::array<quint8, 5>& bytes);
std::array<quint8, 5> simNumberBytes(qint64 value);

}  // namespace corvane
