#pragma once
// What the service client copies from the settings and the session before
// it starts in a worker: the service address, the proxy, the logins.
#include "shell/data_source.h"

#include <QString>
#include <QtGlobal>

namespace corvane {

struct Settings;
struct Session;

enum class ProxyKind : quint8 { Socks4 = 0, Socks4A = 1, Socks5 = 2, HttpConnect = 3 };

struct ServiceConfig {
    QString host;
    quint16 port = 5050;
    bool useProxy = false;
    QString proxyHost;
    quint16 proxyPort = 1080;
    ProxyKind proxyType = ProxyKind::Socks5;
    bool proxyAuth = false;
    QString proxyUser;
    QString proxyPassword;
    QString login;     // serviceLogin
    QString password;  // servicePassword
    quint8 dataSource = 0;  // the setting's stored number
    bool autoTracking = false;

    DataSource source() const { return toDataSource(dataSource); }

    static ServiceConfig from(const Settings& settings, const Session& session);
};

// Where the service operations report: the status log (a new line), the
// errors panel and the error balloon. Called from the worker that runs the
// exchange; an implementation hands the lines to the main thread.
class ServiceReport {
public:
    virtual ~ServiceReport() = default;
    virtual void status(const QString& line) = 0;
    virtual void errorLine(const QString& line) = 0;
    virtual void balloon(const QString& title, const QString& text) = 0;
};

}  // namespace corvane
