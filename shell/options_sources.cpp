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

ObjectDialogsState objectDialogsState(DataSource source)
{
    const bool gen5 = source == DataSource::Service5;
    const bool imeiSource = source == DataSource::RemoteMySql || source == DataSource::Service;
    ObjectDialogsState st;
    st.service5 = gen5;
    st.idField = imeiSource || gen5;
    st.idCaption = imeiSource ? QStringLiteral("IMEI:") : QStringLiteral("ID:");
    st.imeiCaption = imeiSource ? QString() : QStringLiteral("IMEI:");
    return st;
}

}  // namespace corvane
