/*
 * Appends stamped error lines to a string list model and announces each one by signals. A call
 * from another thread posts itself to the thread this object lives on and returns at once, so the
 * append happens there, later.
 */
#include "shell/error_log.h"

#include <QMetaObject>
#include <QStringListModel>
#include <QThread>

namespace corvane {

ErrorLog::ErrorLog(QObject* parent)
    : QObject(parent), model_(new QStringListModel(this)),
      clock_([] { return QDateTime::currentDateTime(); })
{
}

int ErrorLog::entryCount() const
{
    return model_->rowCount();
}

QString ErrorLog::entry(int row) const
{
    return model_->data(model_->index(row), Qt::DisplayRole).toString();
}

void ErrorLog::errors_Lines_Add(const QString& text)
{
    if (QThread::currentThread() != thread()) {
        // A worker's failure: added on the panel's thread, in order.
        QMetaObject::invokeMethod(
            this, [this, text] { errors_Lines_Add(text); }, Qt::QueuedConnection);
        // The lambda holds its own copy of the text, and the stamp shows when the entry is added,
        // not when it was posted.
        return;
    }
    emit showRequested();
    int n = model_->rowCount();
    // Checked before adding, so the list can reach 100001 entries; the next one empties it and
    // becomes row 0.
    if (n > kMaxEntries) {
        model_->removeRows(0, n);
        n = 0;
    }
    const QString stamped =
        clock_().toString(QLatin1String(kStampFormat)) + QLatin1Char(' ') + text;
    model_->insertRows(n, 1);
    model_->setData(model_->index(n), stamped);
    currentRow_ = n;
    emit currentRowChanged(n);
}

QString ErrorLog::copyText() const
{
    QString text;
    for (const QString& e : model_->stringList()) {
        text += e;
        text += QLatin1String("\r\n");
    }
    return text;
}

void ErrorLog::clear()
{
    model_->setStringList({});
    currentRow_ = -1;
    emit currentRowChanged(-1);
}

}  // namespace corvane
