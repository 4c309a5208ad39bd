// The command-49 object list on any bytes: as a whole reply and as the
// payload of a well-formed frame header, every record decrypted.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "intake/service_objects.h"

namespace {

struct NoReport : corvane::ServiceReport {
    void status(const QString&) override {}
    void errorLine(const QString&) override {}
    void balloon(const QString&, const QString&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace corvane;
    NoReport report;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    parse_object_list(bytes, true, report);
    QByteArray reply("$\x01\x00\x00\x31", 5);
    reply.append(char(bytes.size() >> 8));
    reply.append(char(bytes.size() & 0xFF));
    reply.append(bytes);
    const ServiceObjectList list = parse_object_list(reply, true, report);
    if (list.records.size() > list.count)
        __builtin_trap();
    for (const ServiceObjectRecord& r : list.records)
        if (r.serviceId.size() != 16 || r.bcd.size() > 15)
            __builtin_trap();
    return 0;
}
