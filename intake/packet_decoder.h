#pragma once
// `decode_packet`: one device packet of a remote download into message rows.
// Recognises the variable-length packet, the "$" and "GS" text forms and the
// 17- and 16-byte record packets; keeps the objects' live state.
#include <QByteArray>

#include "intake/intake_context.h"
#include "intake/pending_row.h"

namespace corvane {

// The working state a download shares with `decode_packet`; a download
// starts it fresh (every value 0) and keeps it until it ends.
struct DownloadState {
    int objectId = 0;     // the object the download works on (16-byte packets)
    int resultCounter = 0;
    // Values that carry over from one record to the next.
    double varLat = 0;
    double varLon = 0;
    qint64 varHeight = 0;
    qint64 varSpeed = 0;
    qint64 varSatellites = 0;
    int sim = 0;  // set by 16-byte position records only
};

enum class PacketKind { None, Var, TextDollar, TextGS, Records17, Records16 };

// The first rule that matches decides.
PacketKind packet_kind(const QByteArray& packet);

// Decodes one packet: rows appended to `pendingRows`, the counter of
// `state` increased, live state of `ctx.objects` updated, one window entry
// per rejected device record. 17-byte records are descrambled in `packet`.
// Malformed input yields what can be read of it and never throws.
void decode_packet(QByteArray& packet, PendingRows& pendingRows, DownloadState& state, const IntakeContext& ctx);

}  // namespace corvane
