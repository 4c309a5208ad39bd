/*
 * Turns one packet's records into rows in a single pass: descramble, decode, drop the unusable,
 * compare with the rows kept so far. Only the length is tested here; CRC and group are the
 * caller's to check first.
 */
#include "intake/tracker_records.h"

#include "intake/device_record.h"
#include "intake/tracker_packet.h"

namespace corvane {

PendingRows decode_tcp_packet(const QByteArray& packet, double localNow, double tzOffset, int skipRecords)
{
    PendingRows rows;
    if (packet.size() < kTrackerMinPacket)
        return rows;
    const TrackerHeader h = tracker_header(packet);
    const int online = h.kind == 5 ? 1 : 0;
    const QString recvText = receive_text(localNow);
    rows.reserve(h.recordCount);
    qsizetype skippedRows = 0;
    for (int k = 0; k < h.recordCount; ++k) {
        // Counts rows, not records: with skipRecords 3 and one of those three dropped, 2 rows are
        // removed at the end.
        if (k == skipRecords)
            skippedRows = rows.size();
        DeviceRecordBytes r;
        const char* at = packet.constData() + kTrackerHeaderSize + qsizetype(k) * kTrackerRecordSize;
        for (int i = 0; i < kTrackerRecordSize; ++i)
            r[i] = std::uint8_t(at[i]);
        const DecodedRecord d = decode_device_record(descramble_record(r), false);
        if (!d.valid)
            continue;
        RowValues v;
        v.idObj = h.device;
        v.fix() = d.fix();
        v.online = online;
        v.sim = 0;
        if (is_future_time(v.moment(), localNow, tzOffset))
            continue;
        const RowTexts texts = row_texts(v);
        if (is_repeat(rows, v, texts))
            continue;
        rows.append(make_pending_row(v, texts, localNow, recvText, false));
    }
    // Here the loop never reached skipRecords, so skippedRows is still 0 and the rows would
    // wrongly be returned.
    if (skipRecords >= h.recordCount)
        return {};
    rows.remove(0, skippedRows);
    return rows;
}

}  // namespace corvane
