// How often the tracker receive buffer takes a valid packet short: random
// 10-record packets (random record bytes, a right header and CRC), each
// delivered whole in one read, must each come out whole. Prints the number
// of packets cut and the rate per packet.
//
//   bench_tracker_framer_cuts [packets=3000000] [records per packet=10] [seed=1]
#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "intake/tracker_framer.h"
#include "intake/tracker_packet.h"

using namespace corvane;

int main(int argc, char** argv)
{
    const long long count = argc > 1 ? std::atoll(argv[1]) : 3000000;
    const int records = argc > 2 ? std::atoi(argv[2]) : 10;
    const unsigned long long seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    const quint32 password = default_device_password();
    const qint32 group = 1;

    std::mt19937_64 rng(seed);
    QByteArray p(kTrackerHeaderSize + records * kTrackerRecordSize, '\0');
    long long cut = 0, lost = 0;
    TrackerFramer framer(password, group);
    for (long long n = 0; n < count; ++n) {
        for (qsizetype i = 0; i < p.size(); i += 8) {
            const quint64 r = rng();
            for (int b = 0; b < 8 && i + b < p.size(); ++b)
                p[i + b] = char(r >> (8 * b));
        }
        p[0] = '$';
        p[11] = char(group);
        p[12] = p[13] = p[14] = 0;
        QByteArray packet = p;
        const quint16 crc = tracker_crc(packet.constData(), packet.size(), password);
        packet.append(char(crc >> 8));
        packet.append(char(crc));

        framer.clear();
        framer.append(packet);
        QByteArray out;
        const TrackerFramer::Status st = framer.next(&out);
        if (st != TrackerFramer::Status::Packet)
            ++lost;
        else if (out.size() != packet.size())
            ++cut;
    }
    std::printf("packets: %lld of %d records\n", count, records);
    std::printf("cut short: %lld (%.2g a packet)\n", cut, double(cut) / double(count));
    std::printf("not taken at once: %lld\n", lost);
    return cut == 0 && lost == 0 ? 0 : 2;
}
