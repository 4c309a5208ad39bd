#include "analysis/control_names_writer.h"

#include "data/connection.h"
#include "data/sql_names.h"
#include "shell/strings.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QWaitCondition>

#include <cmath>
#include <deque>

namespace corvane {
namespace {

constexpr char kScratch[] = "ctrl_names";
// Batches handed to the background that wait for it at most.
constexpr std::size_t kWaiting = 2;

}  // namespace

// The statements of one connection.
class ControlNamesWriter::Sink {
public:
    explicit Sink(QSqlDatabase db) : db_(std::move(db)) {}
    ~Sink()
    {
        if (scratch_ == 1 && db_.isOpen()) {
            QSqlQuery q(db_);
            q.exec(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + QLatin1String(kScratch));
        }
    }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    bool write(const QString& table, const std::vector<Row>& rows, QString* error)
    {
        return ensureScratch() ? throughScratch(table, rows, error) : rowByRow(table, rows, error);
    }

private:
    bool ensureScratch();
    bool throughScratch(const QString& table, const std::vector<Row>& rows, QString* error);
    bool rowByRow(const QString& table, const std::vector<Row>& rows, QString* error);

    QSqlDatabase db_;
    int scratch_ = 0;  // 0 not tried, 1 made, -1 not available
};

bool ControlNamesWriter::Sink::ensureScratch()
{
    if (scratch_ == 0) {
        QSqlQuery q(db_);
        scratch_ = q.exec(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS ") + QLatin1String(kScratch)
                          + QStringLiteral(" (id BIGINT NOT NULL PRIMARY KEY, contr VARCHAR(64), lcontr DOUBLE)"
                                           " ENGINE=MEMORY DEFAULT CHARSET=cp1251"))
                       ? 1
                       : -1;
    }
    return scratch_ == 1;
}

bool ControlNamesWriter::Sink::throughScratch(const QString& table, const std::vector<Row>& rows, QString* error)
{
    // A distance is written as its exact double, which only a finite value
    // has; any other keeps to the bound statements.
    for (const Row& r : rows)
        if (!std::isfinite(r.distance))
            return rowByRow(table, rows, error);
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("DELETE FROM ") + QLatin1String(kScratch))) {
        *error = q.lastError().text();
        return false;
    }
    // The rows as one text: binding a thousand rows one value at a time
    // costs more than the server's whole insert. The id is an integer, the
    // distance a double literal with 17 significant digits (it reads back as
    // the same double), the name goes through the quoting helper; a null
    // name is NULL, as a bound null string is.
    QString sql = QStringLiteral("INSERT INTO ") + QLatin1String(kScratch) + QStringLiteral(" (id, contr, lcontr) VALUES ");
    sql.reserve(sql.size() + int(rows.size()) * 64);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        sql += i ? QStringLiteral(",(") : QStringLiteral("(");
        sql += QString::number(r.id);
        sql += QLatin1Char(',');
        sql += r.name.isNull() ? QStringLiteral("NULL") : sqlQuote(r.name);
        sql += QLatin1Char(',');
        sql += QString::number(r.distance, 'e', 16);
        sql += QLatin1Char(')');
    }
    if (!q.exec(sql)) {
        *error = q.lastError().text();
        return false;
    }
    QSqlQuery u(db_);
    if (!u.exec(QStringLiteral("UPDATE ") + quoteIdentifier(table) + QStringLiteral(" t JOIN ") + QLatin1String(kScratch)
                + QStringLiteral(" n ON t.id=n.id SET t.contr=n.contr, t.lcontr=n.lcontr"))) {
        *error = u.lastError().text();
        return false;
    }
    return true;
}

bool ControlNamesWriter::Sink::rowByRow(const QString& table, const std::vector<Row>& rows, QString* error)
{
    QSqlQuery q(db_);
    if (!q.prepare(QStringLiteral("UPDATE ") + quoteIdentifier(table)
                   + QStringLiteral(" SET contr=?, lcontr=? WHERE id=?"))) {
        *error = q.lastError().text();
        return false;
    }
    bool ok = true;
    for (const Row& r : rows) {
        q.bindValue(0, r.name);
        q.bindValue(1, r.distance);
        q.bindValue(2, r.id);
        if (!q.exec()) {
            *error = q.lastError().text();
            ok = false;
        }
    }
    return ok;
}

// A thread with a connection of its own that writes the batches handed
// to it in order.
class ControlNamesWriter::Background {
public:
    // Starts the thread and waits until its connection is open (or did not
    // open: opened() is false and the thread has ended).
    Background(const QSqlDatabase& db, ControlNamesWriter& owner) : owner_(owner)
    {
        thread_.reset(QThread::create([this, db] { run(db); }));
        thread_->start();
        QMutexLocker lock(&mutex_);
        while (state_ == 0)
            changed_.wait(&mutex_);
        opened_ = state_ == 1;
    }
    // Waits until every batch handed over is written.
    ~Background()
    {
        {
            QMutexLocker lock(&mutex_);
            while (!queue_.empty() || busy_)
                changed_.wait(&mutex_);
            closing_ = true;
            changed_.wakeAll();
        }
        thread_->wait();
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    bool opened() const { return opened_; }

    // Waits while kWaiting batches are waiting.
    void submit(const QString& table, std::vector<Row> rows)
    {
        QMutexLocker lock(&mutex_);
        while (queue_.size() >= kWaiting)
            changed_.wait(&mutex_);
        queue_.push_back(Batch{table, std::move(rows)});
        changed_.wakeAll();
    }

    void waitIdle()
    {
        QMutexLocker lock(&mutex_);
        while (!queue_.empty() || busy_)
            changed_.wait(&mutex_);
    }

private:
    struct Batch {
        QString table;
        std::vector<Row> rows;
    };

    void run(QSqlDatabase origin)
    {
        ClonedConnection link(origin);
        origin = QSqlDatabase();
        {
            QMutexLocker lock(&mutex_);
            state_ = link.isOpen() ? 1 : -1;
            changed_.wakeAll();
        }
        if (!link.isOpen())
            return;
        Sink sink(link.db());
        for (;;) {
            Batch batch;
            {
                QMutexLocker lock(&mutex_);
                while (queue_.empty() && !closing_)
                    changed_.wait(&mutex_);
                if (queue_.empty())
                    break;
                batch = std::move(queue_.front());
                queue_.pop_front();
                busy_ = true;
                changed_.wakeAll();
            }
            QString error;
            if (!sink.write(batch.table, batch.rows, &error))
                owner_.noteFailure(error);
            QMutexLocker lock(&mutex_);
            busy_ = false;
            changed_.wakeAll();
        }
    }

    ControlNamesWriter& owner_;
    QMutex mutex_;
    QWaitCondition changed_;
    std::deque<Batch> queue_;
    bool busy_ = false;
    bool closing_ = false;
    int state_ = 0;  // 0 opening, 1 open, -1 did not open
    bool opened_ = false;
    std::unique_ptr<QThread> thread_;
};

ControlNamesWriter::ControlNamesWriter(QSqlDatabase db, QString table, int flushAbove, Where where)
    : db_(std::move(db)), table_(std::move(table)), flushAbove_(flushAbove), where_(where)
{
    pending_.reserve(std::size_t(flushAbove_) + 1);
}

ControlNamesWriter::~ControlNamesWriter()
{
    // Before the members the thread reports to go.
    background_.reset();
}

void ControlNamesWriter::add(qint64 id, const QString& name, double distance)
{
    pending_.push_back(Row{id, name, distance});
    if (int(pending_.size()) <= flushAbove_)
        return;
    if (where_ == Where::Background && !background_ && !backgroundFailed_) {
        background_ = std::make_unique<Background>(db_, *this);
        if (!background_->opened()) {
            background_.reset();
            backgroundFailed_ = true;
        }
    }
    handOver();
}

bool ControlNamesWriter::flush()
{
    if (!background_)
        return handOver();
    handOver();
    background_->waitIdle();
    const int now = failures();
    const bool ok = now == failuresAtFlush_;
    failuresAtFlush_ = now;
    return ok;
}

bool ControlNamesWriter::handOver()
{
    if (pending_.empty())
        return true;
    ++batches_;
    std::vector<Row> rows;
    rows.swap(pending_);
    pending_.reserve(std::size_t(flushAbove_) + 1);
    if (background_) {
        background_->submit(table_, std::move(rows));
        return true;
    }
    if (!sink_)
        sink_ = std::make_unique<Sink>(db_);
    QString error;
    const bool ok = sink_->write(table_, rows, &error);
    if (!ok)
        noteFailure(error);
    return ok;
}

void ControlNamesWriter::noteFailure(const QString& error)
{
    QMutexLocker lock(&mutex_);
    ++failures_;
    lastError_ = error;
}

int ControlNamesWriter::failures() const
{
    QMutexLocker lock(&mutex_);
    return failures_;
}

QString ControlNamesWriter::lastError() const
{
    QMutexLocker lock(&mutex_);
    return lastError_;
}

}  // namespace corvane
