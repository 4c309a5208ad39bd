#pragma once
// Table params written on a worker with a connection of its own for the
// saves the program makes as it runs (Apply in the options, a switch on the
// map, a user's settings). On the main connection a params table another
// workstation held froze the program for the lock bound and the save was
// lost; here the write waits on the worker and lands when the table is
// freed. Writes asked meanwhile come down to one, of the last values.
//
// A write that failed for a lost link is made once more on a connection
// opened anew (the rows hold absolute values), unless a newer write is
// already waiting. Each write is answered on the main thread by saved().
#include "data/connection.h"
#include "data/latest_save_runner.h"
#include "shell/settings_rows_writer.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace corvane {

class SettingsWriter : public QObject, public SettingsRowsWriter {
    Q_OBJECT
public:
    // `connections` gives each write its parameters at the call; it must
    // outlive this object.
    explicit SettingsWriter(ConnectionSource& connections, QObject* parent = nullptr);

    void write(const Settings& values) override;
    void stop() override { runner_.stop(); }
    bool busy() const override { return runner_.busy(); }
    // The close has given up on the writer: the save waiting behind the
    // running one is not written, and the running one, if it fails for a
    // lost link (the close cuts it), is neither made again nor answered
    // (one that lands is answered as always):
    // the server may be gone by then and the close has said it is not saved.
    void dropWaiting()
    {
        runner_.dropWaiting();
        givenUp_ = true;
    }

signals:
    // `lines`: what the write had to say of single values (too long to
    // store).
    void saved(bool ok, const QString& error, const QStringList& lines);

private:
    void write(const Settings& values, bool again);

    ConnectionSource& connections_;
    LatestSaveRunner runner_{QStringLiteral("settings")};
    bool givenUp_ = false;
};

}  // namespace corvane
