#pragma once
// The texts of device messages (`decode_mess`) and the lines that stored or
// rejected rows add to the incoming-messages window.
#include <QString>
#include <QtGlobal>

#include "intake/mess_auto.h"
#include "intake/pending_row.h"

namespace corvane {

class IntakeObjects;
struct IntakeContext;

// The fields of a point that `decode_mess` reads.
struct MessPoint {
    int idObj = 0;
    qint64 height = 0;     // sensor messages: the sensor number
    qint64 speed = 0;      // events: the parameter; sensors: the value
    int message = 0;
    qint64 satellite = 0;  // kinds 6 and 7: flags | voltage << 8
};

// Volts per raw unit of the supply voltage by the flags byte (bits 7, 4).
double voltage_factor(quint8 flags);
// okr2(2, raw voltage x factor) of a packed satellite value.
double supply_voltage(qint64 packedSatellite);

// The Russian text of a message that is not a position. `objects` gives the
// fuel conversions, the fuel coefficient and the selected object's input
// names; without it raw values are shown.
QString decode_mess(const MessPoint& point, const IntakeObjects* objects);

enum class EntryForm {
    Download,  // the row builder of the downloads, COM device
    Tracker,   // the tracker server: no " sim=", no text of its own for code 6
};

// The window line of one stored row: message time made local (and corrected
// for daylight saving), receive time, object, text.
mess_auto row_window_entry(const pending_row& row, EntryForm form, const IntakeContext& ctx);

// The window lines of stored rows, in their order.
mess_auto_array rows_window_entries(const PendingRows& rows, EntryForm form, const IntakeContext& ctx);

// The text part alone.
QString row_window_text(const pending_row& row, EntryForm form, const IntakeObjects* objects);

// The line of a rejected device record: "!!!Invalid: " + reason.
mess_auto rejected_entry(double msgTime, double recvNow, int idObj, const QString& reason);

}  // namespace corvane
