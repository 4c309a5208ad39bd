#include "analysis/fuel_level_source.h"

#include "platform/worker_call.h"


namespace corvane {

namespace {

// Periods kept: the object and period of the moment and a few before, for
// switching back and forth between objects.
constexpr std::size_t kKept = 8;

}  // namespace

FuelLevelSource::FuelLevelSource(QObject* parent) : QObject(parent) {}

FuelLevelSource::~FuelLevelSource() = default;

const FuelLevelSource::Entry* FuelLevelSource::find(const FuelPeriodKey& key) const
{
    for (const Entry& e : cache_)
        if (e.epoch == epoch_ && e.key == key)
            return &e;
    return nullptr;
}

std::optional<FuelSummary> FuelLevelSource::summary(const FuelPeriodKey& key)
{
    if (const Entry* e = find(key))
        return e->summary;
    if (!busy_)
        start(key);
    else if (!(running_ == key))
        next_ = key;
    return std::nullopt;
}

std::optional<FuelGaugeReading> FuelLevelSource::reading(const Objects& objects, const FuelGaugeRequest& request)
{
    if (!objects.valid(request.position)) {
        QSqlDatabase none;
        return refresh_fuel_level(none, objects, request);
    }
    const obj& o = objects.allObjects[std::size_t(request.position)].obj;
    const std::optional<FuelSummary> s =
        summary({o.id_obj, request.dataSource, storedBegin(request), storedEnd(request)});
    if (!s)
        return std::nullopt;
    return fuelGaugeReading(o, *s, request.tank, request.trackLengthKm, request.idleDays);
}

void FuelLevelSource::invalidate()
{
    ++epoch_;
    cache_.clear();
    // A reading under way may have begun before the change: it is read again
    // when it is asked for again.
}

void FuelLevelSource::start(const FuelPeriodKey& key)
{
    running_ = key;
    ++readings_;
    const ConnectionParams params = connection_ ? connection_->connection() : ConnectionParams();
    auto entry = std::make_shared<Entry>();
    entry->key = key;
    entry->epoch = epoch_;
    entry->summary = FuelSummary(key.begin, key.end);
    busy_ = true;
    worker_.post(params, [this, entry](DbWorkerLink& link) {
        if (!link.isOpen()) {
            entry->error = link.openError;
        } else {
            const FuelPeriodKey& k = entry->key;
            entry->summary = fuelSummary(link.db, k.idObj, k.dataSource, k.begin, k.end);
        }
        DbWorker::handBack(this, [this, entry] {
            busy_ = false;
            finished(*entry);
        });
    });
}

void FuelLevelSource::finished(const Entry& entry)
{
    if (entry.epoch == epoch_) {
        cache_.push_back(entry);
        if (cache_.size() > kKept)
            cache_.erase(cache_.begin());
    }
    std::optional<FuelPeriodKey> next;
    next.swap(next_);
    if (!next && entry.epoch != epoch_)
        next = entry.key;  // read before the change: read it again
    if (!entry.error.isEmpty())
        emit readFailed(entry.error);
    if (next && !find(*next))
        start(*next);
    emit ready();
}

bool FuelLevelSource::waitIdle(int timeoutMs)
{
    // Every reading ends with ready(), also one that failed.
    return waitForSignal(this, &FuelLevelSource::ready, [this] { return !busy_; }, timeoutMs);
}

}  // namespace corvane
