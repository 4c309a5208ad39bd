#pragma once
// The fuel messages behind the main window's gauge, read off the main
// thread. The gauge asks for the summary of an object's period; a summary
// already read is answered at once, any other is read by the source's worker
// thread and announced with `ready` (queued to the thread that owns this
// object). The worker keeps its one connection open from one reading to the
// next: every tracking pass reads again, and a connection of its own for
// each would have the server count one more connection per pass. Each
// (object, period) is read once until `invalidate` (a new selection) forgets
// what was read; the tank shown and the track length are applied to the
// summary by the caller, so a tank button or a redraw never reads anything.
#include "analysis/fuel_level.h"
#include "data/connection.h"
#include "data/db_worker.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

namespace corvane {

struct FuelPeriodKey {
    qint32 idObj = 0;
    DataSource dataSource = kDefaultDataSource;
    double begin = 0;  // stored edges of the period
    double end = 0;
    bool operator==(const FuelPeriodKey&) const = default;
};

class FuelLevelSource : public QObject {
    Q_OBJECT
public:
    explicit FuelLevelSource(QObject* parent = nullptr);
    // Waits for a running reading.
    ~FuelLevelSource() override;

    // Where the worker's connection parameters come from, asked when it
    // starts; none: the default parameters.
    void setConnection(ConnectionSource* connection) { connection_ = connection; }

    // The summary of `key` when it has been read; otherwise none, and the
    // reading starts (or, while another runs, follows it; only the latest
    // such request is kept).
    std::optional<FuelSummary> summary(const FuelPeriodKey& key);

    // refresh_fuel_level for `request`: the reading when what it needs is
    // known (no chosen object needs nothing); none while the period's
    // messages are being read (`ready` follows).
    std::optional<FuelGaugeReading> reading(const Objects& objects, const FuelGaugeRequest& request);

    // Forgets every summary: the next request of each reads again.
    void invalidate();

    bool isBusy() const { return busy_; }
    // How many readings have run (each is one query).
    int readings() const { return readings_; }
    // Lets events run until no reading runs or waits (tests, benchmarks).
    bool waitIdle(int timeoutMs = 60000);

signals:
    // A summary has been read: asking again gets it.
    void ready();
    // A period could not be read (no connection): the reason, once per read.
    // The gauge shows no reading for that period until the next selection.
    void readFailed(const QString& why);

private:
    struct Entry {
        FuelPeriodKey key;
        quint64 epoch = 0;
        FuelSummary summary;
        QString error;  // why the period could not be read
    };
    const Entry* find(const FuelPeriodKey& key) const;
    void start(const FuelPeriodKey& key);
    void finished(const Entry& entry);

    ConnectionSource* connection_ = nullptr;
    std::vector<Entry> cache_;  // newest last, a few at most
    quint64 epoch_ = 0;
    bool busy_ = false;
    FuelPeriodKey running_;
    std::optional<FuelPeriodKey> next_;
    int readings_ = 0;
    // Last: it is stopped (and waited for) before the rest goes.
    DbWorker worker_{QStringLiteral("fuel_level")};
};

}  // namespace corvane
