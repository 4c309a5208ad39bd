/*
 * Turns the rows of a streamed result into batches of text on a second thread. run() reads the
 * page, appends lines and pushes full batches into a bounded queue; the caller takes them with
 * next() and may return their buffers through recycle(). One mutex guards the queue, the spare
 * buffers, the flags and the outcome. The caller starts the thread once, and finish() stops and
 * joins it.
 */
#include "data/line_maker.h"

#include <charconv>
#include <limits>

#include "data/raw_result_page.h"
#include "data/sql_table_file.h"

namespace corvane {

namespace {
constexpr std::size_t kWaitingBatches = 16;
constexpr qsizetype kBatchBytes = 1 << 20;
}  // namespace

LineMaker::LineMaker(RawResultPage& page, MakeLine makeLine, int idColumn)
    : page_(page)
    , makeLine_(std::move(makeLine))
    , idColumn_(idColumn)
{
}

// Joins before the members go: the thread uses them, and destroying a joinable std::thread ends
// the program.
LineMaker::~LineMaker() { finish(); }

void LineMaker::start()
{
    thread_ = std::thread([this] { run(); });
}

bool LineMaker::next(Batch* batch)
{
    std::unique_lock lock(mutex_);
    // Batches still queued when the reading ends are handed out first; done_ alone does not make
    // this return false.
    ready_.wait(lock, [&] { return !full_.empty() || done_; });
    if (full_.empty())
        return false;
    *batch = std::move(full_.front());
    full_.pop_front();
    room_.notify_one();
    return true;
}

void LineMaker::recycle(QByteArray&& bytes)
{
    if (bytes.capacity() > 4 * kBatchBytes)
        return;
    bytes.resize(0);  // keeps its room
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(bytes));
}

void LineMaker::finish()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    // Wakes a push() waiting for room. The flag is seen only in push(), so a page read or line in
    // progress is waited for.
    room_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

QString LineMaker::error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

bool LineMaker::outOfOrder() const
{
    std::lock_guard lock(mutex_);
    return outOfOrder_;
}

QByteArray LineMaker::spareBytes()
{
    std::lock_guard lock(mutex_);
    if (spare_.empty())
        return QByteArray();
    QByteArray bytes = std::move(spare_.back());
    spare_.pop_back();
    return bytes;
}

bool LineMaker::push(Batch&& batch)
{
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return full_.size() < kWaitingBatches || stop_; });
    if (stop_)
        return false;
    full_.push_back(std::move(batch));
    ready_.notify_one();
    return true;
}

void LineMaker::run()
{
    Batch batch;
    bool stopped = false;
    bool outOfOrder = false;
    qint64 lastId = std::numeric_limits<qint64>::min();
    qint64 made = 0;
    QString failed;
    while (page_.next()) {
        // Tested before the line is made, so the refused row adds no bytes to the batch.
        if (idColumn_ >= 0 && !risingId(&lastId)) {
            outOfOrder = true;
            break;
        }
        if (!makeLine_(batch.bytes, page_, &failed)) {
            stopped = true;
            break;
        }
        ++batch.rows;
        // A batch ends at every kProgressRows rows, where the progress is
        // told, and before it grows large (long texts, pictures).
        if (++made % kProgressRows != 0 && batch.bytes.size() < kBatchBytes)
            continue;
        if (!push(std::move(batch))) {
            stopped = true;
            break;
        }
        batch = Batch();
        batch.bytes = spareBytes();
    }
    // A part-filled batch is still sent when the page ended, even with an error, but dropped after
    // a stop, a failed line or a row out of order.
    if (!stopped && !outOfOrder && batch.rows > 0)
        push(std::move(batch));
    // The outcome is stored under the same lock as done_, so a caller that got false from next()
    // reads final values.
    std::lock_guard lock(mutex_);
    if (!failed.isEmpty())
        error_ = failed;
    else if (!stopped && !outOfOrder)
        error_ = page_.error();
    outOfOrder_ = outOfOrder;
    done_ = true;
    ready_.notify_all();
}

// The whole field must be one integer: null, empty or "12a" is refused. Equal ids are refused too,
// so 5, 7, 7 ends at the third row.
bool LineMaker::risingId(qint64* last) const
{
    const char* p = page_.data(idColumn_);
    qint64 id = 0;
    if (!p)
        return false;
    const char* end = p + page_.size(idColumn_);
    const auto read = std::from_chars(p, end, id);
    if (read.ec != std::errc() || read.ptr != end || id <= *last)
        return false;
    *last = id;
    return true;
}

}  // namespace corvane
