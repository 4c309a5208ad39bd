#pragma once
// What the account operations and the directory upload share about the
// service's replies: the status word of a reply, and the outcome of an
// exchange whose link broke.
#include "intake/service_frames.h"
#include "intake/service_sock.h"

#include <QString>

namespace corvane {

// True when the reply's status word (the four letters after its first
// byte, e.g. "DELY") is `word`.
inline bool replyIs(const QByteArray& reply, const char* word)
{
    return getstr(reply).mid(1, 4) == QLatin1String(word);
}

// Closes the connection and returns an outcome that says the link failed,
// with `why` when the failure is not one of the named texts.
template <class Outcome>
Outcome linkFailure(ServiceSock& sock, const QString& why)
{
    sock.close_sock();
    Outcome o;
    o.linkFailed = true;
    o.why = why;
    return o;
}

}  // namespace corvane
