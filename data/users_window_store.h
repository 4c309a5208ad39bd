#pragma once
// The administration dialog's reads and writes of table granted on workers
// (UsersStore): the list is read by a WindowRead (a table another
// workstation holds is said once and the read tried again until it is
// free), a change is stored by a WindowWrite (it waits for a held table as
// long as it is held, with the status bar's notice) and the list is read
// again on the same connection after it.
#include "data/window_read.h"
#include "data/window_write.h"
#include "shell/users_store.h"

namespace corvane {

class DataModule;

class UsersWindowStore : public UsersStore {
public:
    UsersWindowStore(Users& users, DataModule& data, QObject* parent = nullptr);

    void read() override;
    bool reading() const override { return read_.isReading(); }
    void write(const Change& change) override;
    int pendingWrites() const override { return writes_.pending(); }

    WindowRead& listRead() { return read_; }
    WindowWrite& writes() { return writes_; }

private:
    // Rows read on a worker, with the notes about rights files that did
    // not read whole.
    struct Rows {
        bool ok = false;
        QVector<grant> rows;
        QStringList notes;
    };
    void take(const Rows& rows);

    Users& users_;
    DataModule& data_;
    WindowRead read_;
    WindowWrite writes_;
};

}  // namespace corvane
