// decode_packet on any bytes: every packet kind, with objects known by id and
// by IMEI so that the live-state paths run too.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "intake/intake_objects.h"
#include "intake/message_texts.h"
#include "intake/packet_decoder.h"

namespace {

using namespace corvane;

// Answers lookups from three parallel vectors, where one index means the same object in each. An
// id or IMEI that is not listed gives -1, so inputs can reach both known and unknown objects.
class Objects : public IntakeObjects {
public:
    Objects()
    {
        for (int i = 0; i < 4; ++i) {
            ids.push_back(i * 257);  // 0, 257, 514, 771: ids of 0x0000, 0x0101, 0x0202, 0x0303
            imeis.push_back(QString::number(i));
            states.emplace_back();
        }
    }
    int ind_from_id_obj(int idObj) const override
    {
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] == idObj)
                return int(i);
        return -1;
    }
    int ind_from_imei(const QString& imei) const override
    {
        // Searches from the end; the decrement inside the condition keeps the unsigned index from
        // wrapping below 0.
        for (size_t i = imeis.size(); i-- > 0;)
            if (imeis[i] == imei)
                return int(i);
        return -1;
    }
    // at() throws for an index outside the four objects, -1 included, instead of reading past the
    // vector.
    int idObjAt(int index) const override { return ids.at(size_t(index)); }
    int carPictureSet(int index) const override { return index % 2 ? 12 : 0; }
    double fuelCoefficient(int) const override { return 1.5; }
    LiveObjectState& live(int index) override { return states.at(size_t(index)); }
    int calc_fuel(qint64 raw, int) const override { return int(raw / 10); }
    int calc_fuel2(qint64 raw, int) const override { return int(raw / 20); }
    QString selInputName(int n) const override { return n == 2 ? QStringLiteral("Вход") : QString(); }

    std::vector<int> ids;
    std::vector<QString> imeis;
    std::vector<LiveObjectState> states;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Built once; the live states carry over from one input to the next.
    static Objects objects;
    IntakeContext ctx;
    // A fixed time, so the clock adds no difference between runs.
    const double now = 45366.5;
    ctx.now = [now] { return now; };
    ctx.tzOffset = -0.125;
    // The first byte steers the run and the rest is the packet: 0x81 turns the message log on,
    // picks the Tracker form below and takes source 129 % kDataSourceCount.
    ctx.dataSource = toDataSource(data[0] % kDataSourceCount);
    ctx.objects = &objects;
    ctx.messLogOn = (data[0] & 0x80) != 0;
    mess_auto_array window;  // the incoming-messages window's entries
    ctx.addtotable = &window;
    PendingRows rows;
    DownloadState state;
    // 257, the id of the second object above.
    state.objectId = 0x0101;
    QByteArray packet(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    decode_packet(packet, rows, state, ctx);
    // The rows' window lines, as the download builds them.
    for (const pending_row& r : rows)
        (void)row_window_text(r, (data[0] & 1) ? EntryForm::Tracker : EntryForm::Download, &objects);
    return 0;
}
