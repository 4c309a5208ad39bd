/*
 * Does the untemplated part of a window's read: the texts, the retry timer, the closing state and
 * the worker's connection. start() in the header stores the launch function that the timer calls
 * again after a held table. A list of living reads lets closeBegins() reach all of them at once.
 */
#include "data/window_read.h"

#include "data/main_link.h"
#include "shell/language.h"

#include <QList>

namespace corvane {
namespace {

// Every WindowRead alive. Main thread only.
QList<WindowRead*>& readsAlive()
{
    static QList<WindowRead*> list;
    return list;
}

}  // namespace

QString busyTableReadText()
{
    return Language::instance().windowText(
        QStringLiteral("Form1"), QStringLiteral("windowRead.busy"),
        QStringLiteral("таблица занята другим рабочим местом или заданием обслуживания базы данных; "
                       "список будет прочитан, как только она освободится"));
}

QString readingText()
{
    return Language::instance().windowText(QStringLiteral("Form1"), QStringLiteral("windowRead.reading"),
                                           QStringLiteral("Чтение из базы данных..."));
}

QString readFailureText(const QString& what, const QString& error, bool busy)
{
    return what + QStringLiteral(" не прочитаны: ") + (busy ? busyTableReadText() : error);
}

WindowRead::WindowRead(QObject* parent) : QObject(parent)
{
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    // The launch function is kept from start(), so a retry carries the same generation and its
    // answer is still accepted.
    connect(&retry_, &QTimer::timeout, this, [this] {
        if (closing())
            finish();
        else if (reading_ && launch_)
            launch_();
    });
    readsAlive().append(this);
}

WindowRead::~WindowRead()
{
    readsAlive().removeOne(this);
}

void WindowRead::closeBegins()
{
    for (WindowRead* r : readsAlive())
        r->closing_ = true;
}

bool WindowRead::closing() const
{
    return closing_ || NestedWaits::givingUp();
}

void WindowRead::stop()
{
    // Makes a running worker's answer stale: launched under 4, it finds 5 and is dropped. finish()
    // alone does not do this.
    ++generation_;
    retry_.stop();
    finish();
}

void WindowRead::finish()
{
    reading_ = false;
    gaveUp_ = false;
    retry_.stop();
}

void WindowRead::runOnOwnConnection(const ConnectionParams& params,
                                    const std::function<void(const DatabaseConnection&, QString*)>& read,
                                    QString* error, bool* busy)
{
    ScopedConnection conn(params, QStringLiteral("window_read"));
    if (!conn.isOpen()) {
        *error = conn.error().isEmpty() ? QStringLiteral("нет соединения с базой") : conn.error();
        return;
    }
    QSqlDatabase db = conn.db();
    QSqlError failure;
    // Must come before the read, or its statements could wait on a held table without this bound.
    if (!limitLockWait(db, error, &failure))
        return;
    const NamedConnection named(db);
    // Busy is judged by comparing the whole text, so a read that adds words to lockedTableText()
    // counts as failed and is not retried.
    read(named, error);
    *busy = !error->isEmpty() && *error == lockedTableText();
}

}  // namespace corvane
