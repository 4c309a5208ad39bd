#pragma once
// The status log: the list of progress and status lines on the ribbon's
// "Протокол работы" group (`memo`), mirrored line by line into log.txt in
// the data root. A line either becomes a new last line or replaces the last
// one (running counters); the list is emptied when a line arrives while it
// holds more than 500 lines. Every call, also a replacing one, appends one
// line to log.txt (cp1251, CR LF). When log.txt reaches kRotateBytes it is
// moved aside as log.1.txt (replacing an older one) and a new log.txt
// begins, so a flood of lines cannot fill the disk.
//
// Lives on the main thread. Other threads call post(), which queues the
// line to the main thread, so the list and the file see the lines in the
// order they arrive there. Nothing here throws: a log file that cannot be
// written is reported once through fileWriteFailed and the list goes on.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QStringListModel;

namespace corvane {

// One buffered, ordered appender of a cp1251 text file. Lines are collected
// in memory and written in one append when flush() runs (from the owner's
// timer, when the buffer grows large, and on destruction).
class LogFileAppender {
public:
    explicit LogFileAppender(QString path = QString());
    ~LogFileAppender();
    LogFileAppender(const LogFileAppender&) = delete;
    LogFileAppender& operator=(const LogFileAppender&) = delete;

    // An empty path means appDir() + "log.txt", resolved at each flush.
    void setPath(const QString& path);
    QString path() const;

    // Adds one line; the CR LF is added here.
    void append(const QString& line);
    bool hasPending() const { return !pending_.isEmpty(); }
    qsizetype pendingBytes() const { return pending_.size(); }

    // Appends the pending lines to the file. On failure the lines stay
    // pending (up to kMaxPending bytes, older ones dropped beyond that) and
    // the error text is returned; an empty text means success.
    QString flush();
    // Creates the file when it is missing; the error text or empty.
    QString create();

    static constexpr qsizetype kMaxPending = 4 * 1024 * 1024;
    static constexpr qint64 kRotateBytes = 10 * 1024 * 1024;

    // The size at which the file is moved aside (tests use a small one).
    void setRotateBytes(qint64 bytes) { rotateBytes_ = bytes; }
    // Where the older part goes: "log.1.txt" for "log.txt".
    static QString rotatedPath(const QString& path);

private:
    QString path_;
    QByteArray pending_;
    qint64 rotateBytes_ = kRotateBytes;
};

class StatusLog : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 500;
    static constexpr int kFlushDelayMs = 200;

    explicit StatusLog(QObject* parent = nullptr);
    ~StatusLog() override;

    // The lines, for the list view `memo`.
    QStringListModel* model() const { return model_; }
    int lineCount() const;
    QString line(int row) const;
    // The selected line: the last one, -1 while the list is empty.
    int currentRow() const { return currentRow_; }

    // log.txt; an empty path (the default) means appDir() + "log.txt".
    void setLogFilePath(const QString& path);
    QString logFilePath() const { return file_.path(); }
    void setLogRotateBytes(qint64 bytes) { file_.setRotateBytes(bytes); }

    // Writes the buffered lines to log.txt now.
    void flush();
    // Creates log.txt when it is missing (at start-up).
    void createLogFile();

public slots:
    // Main thread only.
    void Memo_Lines_Add(const QString& text, bool append = true);

public:
    // From any thread: queued to the main thread (direct when called there).
    void post(const QString& text, bool append = true);

signals:
    // The list selected `row` (its last line) and wants a repaint.
    void currentRowChanged(int row);
    // log.txt could not be written; sent once until a write succeeds again.
    void fileWriteFailed(const QString& message);

private:
    void scheduleFlush();
    void reportResult(const QString& error);

    QStringListModel* model_;
    int currentRow_ = -1;
    LogFileAppender file_;
    QTimer flushTimer_;
    bool failureReported_ = false;
};

}  // namespace corvane
