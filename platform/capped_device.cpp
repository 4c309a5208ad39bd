#include "platform/capped_device.h"

#include <algorithm>

namespace corvane {

CappedDevice::CappedDevice(QIODevice& source, qint64 capBytes) : source_(source), cap_(std::max<qint64>(0, capBytes))
{
    setOpenMode(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 CappedDevice::readData(char* data, qint64 maxSize)
{
    if (over_)
        return -1;
    // One byte more than the cap allows is asked for, so that a source of
    // exactly the cap reads whole and a longer one shows itself.
    const qint64 room = cap_ - passed_;
    const qint64 want = std::min(maxSize, room + 1);
    if (want <= 0)
        return 0;
    const qint64 got = source_.read(data, want);
    if (got <= 0)
        return got;
    if (got > room) {
        over_ = true;
        setErrorString(QStringLiteral("more than %1 bytes").arg(cap_));
        return -1;
    }
    passed_ += got;
    return got;
}

}  // namespace corvane
