/*
 * Builds the service client's own copy of its settings by value, so later changes to the settings
 * do not reach it.
 */
#include "intake/service_config.h"

#include "shell/session.h"
#include "shell/settings.h"

namespace corvane {

ServiceConfig ServiceConfig::from(const Settings& s, const Session& session)
{
    ServiceConfig c;
    c.host = s.serviceHost;
    c.port = quint16(s.servicePort);
    c.useProxy = s.useProxy;
    c.proxyHost = s.proxyHost;
    c.proxyPort = quint16(s.proxyPort);
    // A stored number above 3 has no ProxyKind: 1 becomes Socks4A, 7 becomes Socks5.
    c.proxyType = s.proxyType <= 3 ? ProxyKind(s.proxyType) : ProxyKind::Socks5;
    c.proxyAuth = s.proxyAuth;
    c.proxyUser = s.proxyUser;
    c.proxyPassword = s.proxyPassword;
    c.login = s.serviceLogin;
    c.password = s.servicePassword;
    c.dataSource = s.dataSource;
    c.autoTracking = session.autoTracking;
    return c;
}

}  // namespace corvane
