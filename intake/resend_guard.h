#pragma once
// A device that hears no answer sends the same packet again, on the same
// connection or a new one. When the first sending is still being stored (a
// slow or hung database) or was stored and only its answer got lost, storing
// the copy would put its records into the table twice. The guard knows every
// packet in flight and every packet stored lately by its device, number and
// bytes: a copy of a packet in flight waits for the first one's answer, a
// copy of a stored one is answered at once without being stored again.
#include <QByteArray>
#include <QHash>
#include <QVector>

#include <deque>

namespace corvane {

class ResendGuard {
public:
    // How long a stored packet is remembered, and at most how many.
    static constexpr qint64 kKeepStoredMs = 10 * 60 * 1000;
    static constexpr int kMaxStored = 200000;

    enum class Seen {
        New,       // store it; it is in flight now
        InFlight,  // a copy is being stored: this connection is answered with it
        Stored,    // stored already: answer at once, store nothing
    };

    // The key of a checked packet: device, number and the digest of its bytes.
    static QByteArray keyOf(int device, quint16 packetNo, const QByteArray& packet);

    // `nowMs`: a monotonic clock.
    Seen take(const QByteArray& key, quint64 connection, qint64 nowMs);
    // The packet was stored: the connections that sent copies meanwhile.
    QVector<quint64> stored(const QByteArray& key, qint64 nowMs);
    // The packet was not stored: it and its copies are forgotten (the device
    // sends it again).
    void refused(const QByteArray& key);

    int inFlight() const { return int(m_inFlight.size()); }
    int remembered() const { return int(m_stored.size()); }

private:
    void expire(qint64 nowMs);

    QHash<QByteArray, QVector<quint64>> m_inFlight;  // key -> connections of the copies
    QHash<QByteArray, qint64> m_stored;              // key -> when it was stored
    std::deque<std::pair<qint64, QByteArray>> m_order;  // stored keys, oldest first
};

}  // namespace corvane
