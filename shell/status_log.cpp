/*
 * Shows status lines in a list model and writes the same lines to a log file in batches. A line
 * comes in through Memo_Lines_Add, or through post from another thread, enters the model and then
 * the appender's buffer; a single-shot timer or a large buffer starts the write. The outcome of a
 * write goes through reportResult, which turns a run of failures into one signal. There is no
 * lock, so calls other than post and Memo_Lines_Add belong on the object's own thread.
 */
#include "shell/status_log.h"

#include "platform/appdir.h"
#include "shell/cp1251.h"
#include "shell/line_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QStringListModel>
#include <QThread>

namespace corvane {

LogFileAppender::LogFileAppender(QString path) : path_(std::move(path)) {}

LogFileAppender::~LogFileAppender()
{
    flush();
}

void LogFileAppender::setPath(const QString& path)
{
    path_ = path;
}

QString LogFileAppender::path() const
{
    return path_.isEmpty() ? appDir() + QStringLiteral("log.txt") : path_;
}

void LogFileAppender::append(const QString& line)
{
    pending_ += toCp1251(line);
    pending_ += "\r\n";
}

QString LogFileAppender::rotatedPath(const QString& path)
{
    // "a.b.txt" becomes "a.b.1.txt"; a name without a suffix, such as "log", becomes "log.1".
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
    return info.dir().filePath(base + QStringLiteral(".1") + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
}

QString LogFileAppender::flush()
{
    if (pending_.isEmpty())
        return QString();
    const QString target = path();
    const QFileInfo existing(target);
    // The pending bytes count too, so the move comes before the write that would pass the limit:
    // with a limit of 100, a file of 90 bytes and 20 pending ones rotate. An empty file stays
    // where it is, even when the batch alone exceeds the limit.
    if (existing.exists() && existing.size() > 0 && existing.size() + pending_.size() > rotateBytes_) {
        // The older part moves aside; when it cannot, the file grows on.
        const QString older = rotatedPath(target);
        // QFile::rename does not overwrite an existing file, so the older part has to go first.
        QFile::remove(older);
        QFile::rename(target, older);
    }
    QFile file(target);
    QString error;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        error = file.errorString();
    } else {
        const qint64 written = file.write(pending_);
        if (written == pending_.size() && file.flush()) {
            pending_.clear();
            return QString();
        }
        error = file.errorString();
        // Whatever reached the file stays there; keep only the rest.
        if (written > 0)
            pending_.remove(0, written);
    }
    if (pending_.size() > kMaxPending) {
        // The cut moves on to the next line end, so that the buffer starts with a whole line: with
        // 10 bytes too many and a first line of 30 bytes, CR LF included, all 30 go.
        qsizetype cut = pending_.size() - kMaxPending;
        const qsizetype lineEnd = pending_.indexOf("\r\n", cut);
        cut = lineEnd < 0 ? pending_.size() : lineEnd + 2;
        pending_.remove(0, cut);
    }
    return target + QStringLiteral(": ") + error;
}

QString LogFileAppender::create()
{
    // Append mode creates a missing file and leaves the content of an existing one alone.
    QFile file(path());
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        return QString();
    return file.fileName() + QStringLiteral(": ") + file.errorString();
}

StatusLog::StatusLog(QObject* parent)
    : QObject(parent), model_(new LineList(kMaxLines, LineList::WhenFull::Empty, 0, this))
{
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(kFlushDelayMs);
    connect(&flushTimer_, &QTimer::timeout, this, &StatusLog::flush);
}

StatusLog::~StatusLog()
{
    flush();
}

int StatusLog::lineCount() const
{
    return model_->rowCount();
}

QString StatusLog::line(int row) const
{
    return model_->data(model_->index(row), Qt::DisplayRole).toString();
}

void StatusLog::setLogFilePath(const QString& path)
{
    // Lines taken so far belong to the old file; those that cannot be written there stay pending
    // and go to the new path.
    flush();
    file_.setPath(path);
}

void StatusLog::Memo_Lines_Add(const QString& text, bool append)
{
    if (QThread::currentThread() != thread()) {
        post(text, append);  // a worker's line, queued to the list's thread
        return;
    }
    // model_ is the LineList made in the constructor.
    auto* lines = static_cast<LineList*>(model_);
    if (append)
        lines->append(text);
    else
        lines->replaceLast(text);
    currentRow_ = model_->rowCount() - 1;
    emit currentRowChanged(currentRow_);

    file_.append(text);
    if (file_.pendingBytes() >= 64 * 1024)
        flush();
    else
        scheduleFlush();
}

void StatusLog::post(const QString& text, bool append)
{
    if (QThread::currentThread() == thread()) {
        Memo_Lines_Add(text, append);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, text, append] { Memo_Lines_Add(text, append); }, Qt::QueuedConnection);
}

void StatusLog::scheduleFlush()
{
    // A running timer is not restarted, otherwise a steady stream of lines would keep putting off
    // the write.
    if (!flushTimer_.isActive())
        flushTimer_.start();
}

void StatusLog::flush()
{
    flushTimer_.stop();
    reportResult(file_.flush());
}

void StatusLog::createLogFile()
{
    reportResult(file_.create());
}

void StatusLog::reportResult(const QString& error)
{
    if (error.isEmpty()) {
        failureReported_ = false;
        return;
    }
    if (failureReported_)
        return;
    failureReported_ = true;
    emit fileWriteFailed(QStringLiteral("Не удалось записать протокол ") + error);
}

}  // namespace corvane
