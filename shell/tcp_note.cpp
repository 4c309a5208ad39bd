/*
 * Supplies the texts of the note on localhost and decides from the typed host and port whether it
 * applies.
 */
#include "shell/tcp_note.h"

namespace corvane {

QString tcpNoteText()
{
    return QStringLiteral("localhost с портом: подключение по TCP к 127.0.0.1");
}

QString tcpNoteToolTip()
{
    return QStringLiteral("С портом, отличным от 3306, сервер localhost ищется по сети (TCP) по адресу 127.0.0.1, а "
                          "не через локальный сокет");
}

bool localhostMeansTcp(const QString& host, const QString& portText)
{
    bool ok = false;
    const int port = portText.trimmed().toInt(&ok);
    return ok && port > 0 && port <= 65535 && port != 3306
        && host.trimmed().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

}  // namespace corvane
