#include "shell/options_sources.h"

#include <vector>

namespace corvane {
namespace {

using Row = SourceControlsRow;
constexpr bool Y = true;
constexpr bool N = false;

const std::vector<Row>& table()
{
    //                                                                   0  1  2  3  4  5  6
    static const std::vector<Row> rows = {
        {{"lbServer", "edRHost", "edRPort", "edRUser", "edRPassword", "edRdatabase"},
                                                                        {Y, N, N, N, Y, N, N}},
        {{"lbRemote", "edRemoteHost", "edRemotePort"},                  {N, Y, N, N, N, N, Y}},
        {{"edALogin", "edAPassword"},                                   {Y, Y, N, N, N, N, Y}},
        {{"chCab"},                                                     {N, N, N, N, N, N, Y}},
        {{"btChange", "btDemo", "blClean"},                             {Y, Y, N, N, N, N, N}},
        {{"lbCount", "edCount", "btCount"},                             {Y, Y, N, N, Y, N, N}},
        {{"edPassword_hard"},                                           {Y, Y, N, Y, N, N, N}},
        {{"chIgnore"},                                                  {Y, Y, N, Y, N, N, Y}},
        {{"spTimeOut"},                                                 {Y, Y, Y, Y, Y, Y, Y}},
        {{"spCOM", "cbComSpeed", "spPeriod"},                           {N, N, Y, N, N, Y, N}},
        {{"edPortTCP", "edTCPIDGR"},                                    {N, N, N, Y, N, N, N}},
        {{"chPingHost", "grBad", "chBad"},                              {Y, Y, N, N, Y, N, Y}},
        {{"grProxy", "grProxy2"},                                       {N, Y, N, N, N, N, Y}},
        {{"chCompress"},                                                {N, N, N, N, N, N, Y}},
    };
    return rows;
}

}  // namespace

std::span<const SourceControlsRow> sourceControlsTable()
{
    return table();
}

QList<SourceControlState> sourceControlStates(DataSource source, bool personalAccount)
{
    const bool known = isKnown(source);
    QList<SourceControlState> out;
    for (const Row& row : table())
        for (const QString& name : row.controls) {
            SourceControlState st;
            st.control = name;
            st.shown = known ? row.shown[size_t(toInt(source))] : name == QLatin1String("spTimeOut");
            if (name == QLatin1String("edALogin") || name == QLatin1String("edAPassword"))
                st.enabled = source != DataSource::Service5 || personalAccount;
            else if (name == QLatin1String("cbComSpeed"))
                st.enabled = source != DataSource::DeviceCom;
            out.append(st);
        }
    return out;
}

QList<OtherDialogEffect> otherDialogEffects(DataSource source)
{
    const bool gen5 = source == DataSource::Service5;
    const bool imeiSource = source == DataSource::RemoteMySql || source == DataSource::Service;
    const QString addObject = QStringLiteral("fmAddObject");
    const QString directory = QStringLiteral("fmSprObj");
    QList<OtherDialogEffect> out;
    for (const char* name : {"edPass", "Label11", "edImeis", "Label4", "edCount", "lbCount"})
        out.append({addObject, QString::fromLatin1(name), gen5, false, {}});
    for (const char* name : {"edimei", "Label8"})
        out.append({addObject, QString::fromLatin1(name), imeiSource || gen5, false, {}});
    out.append({addObject, QStringLiteral("Label8"), imeiSource || gen5, true,
                imeiSource ? QStringLiteral("IMEI:") : QStringLiteral("ID:")});
    out.append({addObject, QStringLiteral("Label4"), gen5, true,
                imeiSource ? QString() : QStringLiteral("IMEI:")});
    for (const char* name : {"btProg", "btSMS"})
        out.append({directory, QString::fromLatin1(name), gen5, false, {}});
    return out;
}

}  // namespace corvane
