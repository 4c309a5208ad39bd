/*
 * Works out which option controls a data source shows and enables. The groups tie control names to
 * a SourceControl value, and the SourceKind of the source decides whether a group is shown.
 * sourceControlsTable lists this for all sources at once, while sourceControlStates answers for
 * one source and adds the enabled state.
 */
#include "shell/options_sources.h"

#include <vector>

namespace corvane {
namespace {

// The controls of each group, in the order of the table.
struct ControlGroup {
    SourceControl group;
    QStringList controls;  // objectNames; a control's label follows it
};

// Both functions below walk this one list, so their results share its order.
const std::vector<ControlGroup>& groups()
{
    using enum SourceControl;
    static const std::vector<ControlGroup> all = {
        {RemoteDatabaseFields, {"lbServer", "edRHost", "edRPort", "edRUser", "edRPassword", "edRdatabase"}},
        {ServiceHostFields, {"lbRemote", "edRemoteHost", "edRemotePort"}},
        {ServiceLoginFields, {"edALogin", "edAPassword"}},
        {PersonalAccountBox, {"chCab"}},
        {AccountButtons, {"btChange", "btDemo", "blClean"}},
        {MessageCounter, {"lbCount", "edCount", "btCount"}},
        {DevicePasswordField, {"edPassword_hard"}},
        {IgnorePasswordBox, {"chIgnore"}},
        {TimeoutField, {"spTimeOut"}},
        {ComPortFields, {"spCOM", "cbComSpeed", "spPeriod"}},
        {TcpServerFields, {"edPortTCP", "edTCPIDGR"}},
        {LinkCheckFields, {"chPingHost", "grBad", "chBad"}},
        {ProxyFields, {"grProxy", "grProxy2"}},
        {CompressionBox, {"chCompress"}},
    };
    return all;
}

}  // namespace

std::span<const SourceControlsRow> sourceControlsTable()
{
    static const std::vector<SourceControlsRow> rows = [] {
        std::vector<SourceControlsRow> out;
        for (const ControlGroup& g : groups()) {
            SourceControlsRow row;
            row.controls = g.controls;
            // Column n belongs to toDataSource(n), so shown must be indexed by the same number.
            for (int n = 0; n < kDataSourceCount; ++n)
                row.shown[size_t(n)] = sourceKind(toDataSource(n)).showsControls(g.group);
            out.push_back(row);
        }
        return out;
    }();
    return rows;
}

QList<SourceControlState> sourceControlStates(DataSource source, bool personalAccount)
{
    const SourceKind& kind = sourceKind(source);
    QList<SourceControlState> out;
    for (const ControlGroup& g : groups())
        for (const QString& name : g.controls) {
            SourceControlState st;
            st.control = name;
            st.shown = kind.showsControls(g.group);
            // The login fields are locked only when the source has a personal account login and
            // personalAccount is false.
            if (name == QLatin1String("edALogin") || name == QLatin1String("edAPassword"))
                st.enabled = !kind.personalAccountLogin() || personalAccount;
            else if (name == QLatin1String("cbComSpeed"))
                st.enabled = kind.fixedComSpeedItem() < 0;
            out.append(st);
        }
    return out;
}

ObjectDialogsState objectDialogsState(DataSource source)
{
    const int generation = sourceKind(source).serviceGeneration();
    // Generation 1 puts the IMEI caption on the ID field and leaves the separate IMEI caption
    // empty. Generation 0 hides the ID field, though its caption is still filled.
    const bool imeiSource = generation == 1;
    ObjectDialogsState st;
    st.service5 = generation == 5;
    st.idField = generation != 0;
    st.idCaption = imeiSource ? QStringLiteral("IMEI:") : QStringLiteral("ID:");
    st.imeiCaption = imeiSource ? QString() : QStringLiteral("IMEI:");
    return st;
}

}  // namespace corvane
