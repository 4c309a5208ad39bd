// CRC-16/XMODEM: the table-driven calc_crc16 against a bit-by-bit baseline
// measured in the same run. Prints the speed ratio per buffer size.
#include <cstdio>
#include <map>
#include <string>

#include <QByteArray>

#include <benchmark/benchmark.h>

#include "bench/support/ratio_reporter.h"

#include "shell/codings.h"

namespace {

// The textbook form: eight shifts per byte.
quint16 crc16Bitwise(const QByteArray& bytes)
{
    quint16 crc = 0;
    for (char ch : bytes) {
        // The byte enters at the top because the register shifts left and tests bit 15. A first
        // byte of 0x01 gives 0x0100, seven shifts bring it to 0x8000, and the eighth drops that
        // bit and leaves 0x1021.
        crc ^= static_cast<quint16>(static_cast<quint8>(ch) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<quint16>((crc << 1) ^ 0x1021)
                                 : static_cast<quint16>(crc << 1);
    }
    return crc;
}

// The seed is fixed, so equal sizes give equal bytes and both benchmarks hash the same data.
QByteArray buffer(qsizetype size)
{
    QByteArray b(size, '\0');
    quint32 x = 12345;
    for (char& c : b) {
        x = x * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the low bits of this generator repeat quickly; the
        // lowest merely alternates.
        c = static_cast<char>(x >> 16);
    }
    return b;
}

void BM_Crc16Table(benchmark::State& state)
{
    const QByteArray data = buffer(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(corvane::calc_crc16(data));
    state.SetBytesProcessed(state.iterations() * data.size());
}

void BM_Crc16Bitwise(benchmark::State& state)
{
    const QByteArray data = buffer(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(crc16Bitwise(data));
    state.SetBytesProcessed(state.iterations() * data.size());
}

// A tracker packet, a remote-service frame and the largest checked array.
BENCHMARK(BM_Crc16Table)->Arg(32)->Arg(1024)->Arg(65535);
BENCHMARK(BM_Crc16Bitwise)->Arg(32)->Arg(1024)->Arg(65535);

}  // namespace

int main(int argc, char** argv)
{
    // Checked before any timing, so a mismatch exits with 1 and no ratio is printed. Size 0
    // requires 0 for empty input.
    for (qsizetype size : {0, 1, 9, 1000, 65535}) {
        const QByteArray b = buffer(size);
        if (corvane::calc_crc16(b) != crc16Bitwise(b)) {
            std::fprintf(stderr, "calc_crc16 disagrees with the bitwise baseline at %lld bytes\n",
                         static_cast<long long>(size));
            return 1;
        }
    }
    corvane::RatioReporter reporter;
    if (!corvane::run_benchmarks(&argc, argv, reporter))
        return 1;
    for (const char* size : {"32", "1024", "65535"}) {
        // The key is the registered function name, a slash and its Arg, so these sizes must match
        // the BENCHMARK lines.
        const double table = reporter.time(std::string("BM_Crc16Table/") + size);
        const double bitwise = reporter.time(std::string("BM_Crc16Bitwise/") + size);
        // Speed is the inverse of time, hence bitwise over table: 200 against 50 prints 4.00x.
        if (table > 0 && bitwise > 0)
            std::printf("crc16 %s bytes: table %.2fx the speed of the bitwise baseline\n", size, bitwise / table);
    }
    return 0;
}
