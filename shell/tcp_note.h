#pragma once
// The note beside a server's port: the client library takes "localhost" for
// its own local socket and ignores the port, so "localhost" with a port
// other than 3306 is reached over TCP at 127.0.0.1 instead. The connection
// dialog and the options dialog's database page show the same note (a
// QLabel named "lbTcpNote", translated with its window).
#include <QString>

namespace corvane {

QString tcpNoteText();
QString tcpNoteToolTip();

// Whether the note applies to `host` and the port as typed: a text that is
// no port (empty, not a number, outside 1..65535) means 3306 and no note.
bool localhostMeansTcp(const QString& host, const QString& portText);

}  // namespace corvane
