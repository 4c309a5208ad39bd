/*
 * Sorts packets into new, in flight and stored: take() files a new key as in flight, and the
 * caller must end it with stored() or refused(), or later copies keep waiting for an answer.
 */
#include "intake/resend_guard.h"

#include <QCryptographicHash>

namespace corvane {

QByteArray ResendGuard::keyOf(int device, quint16 packetNo, const QByteArray& packet)
{
    return QByteArray::number(device) + ':' + QByteArray::number(packetNo) + ':'
           + QCryptographicHash::hash(packet, QCryptographicHash::Sha1);
}

ResendGuard::Seen ResendGuard::take(const QByteArray& key, quint64 connection, qint64 nowMs)
{
    expire(nowMs);
    if (m_stored.contains(key))
        return Seen::Stored;
    auto it = m_inFlight.find(key);
    if (it != m_inFlight.end()) {
        it->push_back(connection);
        return Seen::InFlight;
    }
    m_inFlight.insert(key, {});
    return Seen::New;
}

QVector<quint64> ResendGuard::stored(const QByteArray& key, qint64 nowMs)
{
    const QVector<quint64> waiting = m_inFlight.take(key);
    // A key enters m_stored and m_order together and only once, so expire() can drop both from the
    // front; that relies on nowMs never going back.
    if (!m_stored.contains(key)) {
        m_stored.insert(key, nowMs);
        m_order.emplace_back(nowMs, key);
    }
    expire(nowMs);
    return waiting;
}

void ResendGuard::refused(const QByteArray& key)
{
    m_inFlight.remove(key);
}

void ResendGuard::expire(qint64 nowMs)
{
    while (!m_order.empty()
           && (nowMs - m_order.front().first > kKeepStoredMs || int(m_order.size()) > kMaxStored)) {
        m_stored.remove(m_order.front().second);
        m_order.pop_front();
    }
}

}  // namespace corvane
