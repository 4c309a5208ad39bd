// The device text forms: the "$" form (lines split at CR LF, fields at
// commas) and the "GS" form (kinds r, d, h), framed so that decode_packet
// recognises them; and the splitters on any text.
#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "intake/intake_objects.h"
#include "intake/packet_decoder.h"
#include "intake/text_split.h"
#include "shell/cp1251.h"

namespace {

using namespace corvane;

class Objects : public IntakeObjects {
public:
    Objects() : states(3) {}
    // IMEIs "1", "2" and "1" again (the last entry wins).
    int ind_from_id_obj(int idObj) const override { return idObj >= 0 && idObj < 3 ? idObj : -1; }
    int ind_from_imei(const QString& imei) const override
    {
        if (imei == QLatin1String("1"))
            return 2;
        if (imei == QLatin1String("2"))
            return 1;
        return -1;
    }
    int idObjAt(int index) const override { return index; }
    int carPictureSet(int index) const override { return index == 2 ? 12 : 0; }
    double fuelCoefficient(int) const override { return 1; }
    LiveObjectState& live(int index) override { return states.at(size_t(index)); }
    int calc_fuel(qint64 raw, int) const override { return int(raw); }
    int calc_fuel2(qint64 raw, int) const override { return int(raw); }
    QString selInputName(int) const override { return {}; }
    std::vector<LiveObjectState> states;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static Objects objects;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    QStringList parts;
    ParseTR(fromCp1251(body), parts);
    ParseSTR(fromCp1251(body), parts);

    IntakeContext ctx;
    ctx.now = [] { return 45366.5; };
    ctx.objects = &objects;
    PendingRows rows;
    DownloadState state;
    // Three framing bytes, the text, then the tail that marks the form.
    QByteArray packet("\x01\x02\x03", 3);
    switch (data[0] % 4) {
    case 0:  // "$" form, "*" at L-6 and "!" at L-3
        packet += "$" + body + "*AB!\r\n";
        break;
    case 1:  // "$" form, "*" at L-8 and "!" at L-5
        packet += "$" + body + "*ABCD!\r\n";
        break;
    case 2:
        packet += "GS" + body + "*AB!\r\n";
        break;
    default:  // as it came
        packet = body;
        break;
    }
    decode_packet(packet, rows, state, ctx);
    return 0;
}
