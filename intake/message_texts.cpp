/*
 * Turns stored rows and device messages into lines for the messages window. rows_window_entries
 * takes row by row through row_window_entry, which makes the message time local and has
 * row_window_text write the text. Positions (message 255) and some fuel codes are worded there,
 * and the rest go to decode_mess. decode_mess picks a text by code and needs the objects only for
 * fuel values and input names. Nothing is kept between calls.
 */
#include "intake/message_texts.h"

#include "intake/intake_context.h"
#include "intake/intake_objects.h"
#include "shell/language.h"
#include "shell/numtext.h"

namespace corvane {

namespace {

QString R(int n) { return restr(n); }

// The code is padded to two hex digits, so 10 gives 0A after the label.
QString unknown_text(int c)
{
    return R(168) + QString::number(c, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

// Without objects the raw value is narrowed to int and shown; calc_fuel receives the full 64 bits.
int litres1(const IntakeObjects* objects, qint64 raw, int idObj)
{
    return objects ? objects->calc_fuel(raw, idObj) : int(raw);
}

int litres2(const IntakeObjects* objects, qint64 raw, int idObj)
{
    return objects ? objects->calc_fuel2(raw, idObj) : int(raw);
}

// Parameter 3 takes the name at index 2, since input names count from 0. Another parameter, no
// objects or an empty name falls back to the numbered text followed by the parameter.
QString sensor_on_off(const MessPoint& p, const IntakeObjects* objects, int restrNo, const char* suffix)
{
    if (p.speed == 3 && objects) {
        const QString name = objects->selInputName(2);
        if (!name.isEmpty())
            return name + QLatin1String(suffix);
    }
    return R(restrNo) + QString::number(p.speed);
}

}  // namespace

// Bit 7 picks the pair of factors and bit 4 the one within it: 0x10 gives 0.035503, 0x90 gives
// 0.017857.
double voltage_factor(quint8 flags)
{
    const bool b7 = flags & 0x80;
    const bool b4 = flags & 0x10;
    if (!b7)
        return b4 ? 0.035503 : 0.031152;
    return b4 ? 0.017857 : 0.015705;
}

double supply_voltage(qint64 packedSatellite)
{
    // The low byte holds the flags and the next 16 bits the voltage: 0x19010 splits into flags
    // 0x10 and raw 400, so 400 x 0.035503 = 14.2012 goes to okr2.
    const quint8 flags = quint8(packedSatellite & 0xff);
    const qint64 raw = (packedSatellite >> 8) & 0xffff;
    return okr2(2, double(raw) * voltage_factor(flags));
}

QString decode_mess(const MessPoint& p, const IntakeObjects* objects)
{
    // Bit 7 is dropped, so 132 is handled as 4.
    const int c = p.message & 0x7f;
    QString text;
    switch (c) {
    case 4:
        text = R(1417) + QString::number(litres1(objects, p.speed, p.idObj)) + R(1418);
        break;
    case 5: {
        // An object that is not in the list has no coefficient: 1 shows the
        // sensor's own reading.
        double coefficient = 1.0;
        if (objects) {
            const int i = objects->ind_from_id_obj(p.idObj);
            if (i >= 0)
                coefficient = objects->fuelCoefficient(i);
        }
        // A reading of 123 with coefficient 1 shows as 12.3. Sensor numbers count from 0 in the
        // point and from 1 in the text.
        text = R(152) + NumText(okr2(1, double(p.speed) * 0.1 * coefficient)) + R(1419)
            + QString::number(p.height + 1);
        break;
    }
    case 6: {
        // One number carries both tanks, tank 1 in the low 16 bits: 0x00C80064 holds 100 and 200.
        // Flag 0x20 tells whether the second is shown.
        const qint64 v = p.speed;
        text = R(154) + QString::number(litres1(objects, v & 0xffff, p.idObj));
        if (p.satellite & 0x20)
            text += QStringLiteral(" / ") + QString::number(litres2(objects, (v >> 16) & 0xffff, p.idObj));
        text += R(155) + R(160) + NumText(supply_voltage(p.satellite)) + R(161);
        break;
    }
    case 7:
        text = R(162) + QString::number(p.speed & 0xffff) + R(163) + R(164) + NumText(supply_voltage(p.satellite))
            + R(165);
        break;
    case 50: text = R(148); break;
    case 61: text = R(149); break;
    case 63: text = R(150); break;
    case 80: text = R(143); break;
    case 81: text = R(144); break;
    case 89: text = R(145); break;
    case 90: text = R(142); break;
    case 91: text = R(141); break;
    case 106: text = sensor_on_off(p, objects, 146, " ON"); break;
    case 107: text = sensor_on_off(p, objects, 147, " OFF"); break;
    case 112: text = R(137); break;
    case 113: text = R(138); break;
    case 114: text = R(139); break;
    case 115: text = R(140); break;
    case 117: text = R(135); break;
    case 118: text = R(136); break;
    case 121: text = R(166); break;
    case 122: text = R(167); break;
    default: break;
    }
    // This also catches a known code whose text came back empty, so the line still names the code.
    if (text.isEmpty())
        text = unknown_text(c);
    return text;
}

QString row_window_text(const pending_row& row, EntryForm form, const IntakeObjects* objects)
{
    const QString online = row.online == QLatin1String("1") ? QStringLiteral("Online") : QStringLiteral("Offline");
    if (row.message == QLatin1String("255")) {
        const bool south = parseDouble(row.lat) < 0;
        const bool west = parseDouble(row.lon) < 0;
        const QString key = row.starter == QLatin1String("0") ? QStringLiteral("On") : QStringLiteral("Off");
        QString sys = QStringLiteral("gp");
        if (row.system == QLatin1String("1"))
            sys = QStringLiteral("gl");
        else if (row.system == QLatin1String("2"))
            sys = QStringLiteral("gp+gl");
        QString angle;
        bool angleOk = false;
        // The conversion has to run first because it sets angleOk. Text that is not a number
        // yields 0, which would pass the >= 0 test by itself; a negative angle is left out.
        if (row.angle.toLongLong(&angleOk) >= 0 && angleOk)
            angle = QStringLiteral(" angle=") + row.angle.left(13);
        QString s = QLatin1Char(' ') + QLatin1String(south ? "S" : "N") + row.lat + QLatin1Char(' ')
            + QLatin1String(west ? "W" : "E") + row.lon + QStringLiteral(" alt=") + row.height
            + QStringLiteral(" sp=") + row.speed + QStringLiteral(" sat=") + row.satellite
            + QStringLiteral(" key=") + key + QStringLiteral(" sys=") + sys;
        if (form == EntryForm::Download)
            s += QStringLiteral(" sim=") + row.sim;
        s += angle + QStringLiteral(" (") + online + QLatin1Char(')');
        return s;
    }

    // The code is compared with bit 7 still in place: 132 takes the last branch, where decode_mess
    // masks it to 4. A message that is not a number becomes 0.
    const int code = row.message.toInt();
    const qint64 speed = row.speed.toLongLong();
    const qint64 satellite = row.satellite.toLongLong();
    QString t;
    // Code 4, and code 6 for downloads, show the stored fuel values as they are, without
    // calc_fuel.
    if (code == 4) {
        t = form == EntryForm::Tracker ? R(477) + row.speed + R(478) : R(857) + row.speed + R(858);
    } else if (code == 6 && form == EntryForm::Download) {
        t = R(859) + QString::number(speed & 0xffff);
        if (satellite & 0x20)
            t += QStringLiteral(" / ") + QString::number((speed >> 16) & 0xffff);
        t += R(860) + R(861) + NumText(supply_voltage(satellite)) + R(862);
    } else {
        MessPoint p;
        p.idObj = row.id_obj.toInt();
        p.message = code;
        p.speed = speed;
        p.height = row.height.toLongLong();
        p.satellite = satellite;
        t = decode_mess(p, objects);
    }
    return QLatin1Char(' ') + t + QStringLiteral(" (") + online + QStringLiteral(") ");
}

mess_auto row_window_entry(const pending_row& row, EntryForm form, const IntakeContext& ctx)
{
    mess_auto e;
    // At UTC+3 tzOffset is -0.125, so 45000.5 becomes 45000.625. The daylight-saving correction is
    // then looked up for this local time, not for the UTC one.
    const double local = row.msgTime - ctx.tzOffset;
    e.msgTime = local + ctx.correct(local);
    e.recvTime = row.recvTime;
    e.idObj = row.id_obj.toInt();
    e.text = row_window_text(row, form, ctx.objects);
    return e;
}

mess_auto_array rows_window_entries(const PendingRows& rows, EntryForm form, const IntakeContext& ctx)
{
    mess_auto_array out;
    out.reserve(rows.size());
    for (const pending_row& r : rows)
        out.append(row_window_entry(r, form, ctx));
    return out;
}

// Both times are taken as given, with no zone shift, unlike in row_window_entry.
mess_auto rejected_entry(double msgTime, double recvNow, int idObj, const QString& reason)
{
    mess_auto e;
    e.msgTime = msgTime;
    e.recvTime = recvNow;
    e.idObj = idObj;
    e.text = QStringLiteral("!!!Invalid: ") + reason;
    return e;
}

}  // namespace corvane
