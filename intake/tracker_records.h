#pragma once
// The records of an accepted tracker packet turned into message rows.
#include <QByteArray>

#include "intake/pending_row.h"

namespace corvane {

// `decode_tcp_packet`: every whole 17-byte record from byte 20 up to the CRC
// is descrambled and decoded like a record of the downloads (the year
// without the online bit, sensor kinds 6 and 7 with their values); online
// comes from the packet kind (5 online), the SIM flag is 0. Records with an
// invalid moment, stamped in the future (beyond the limit after
// localNow + tzOffset) or repeating an earlier record of the same packet are
// dropped.
//
// skipRecords: the first records came before in a packet of their own (the
// first part of this packet, taken as a whole one): they are decoded, so
// that a later record repeating one of them is dropped, but give no row.
PendingRows decode_tcp_packet(const QByteArray& packet, double localNow, double tzOffset, int skipRecords = 0);

}  // namespace corvane
