#pragma once
// The security program's events as the program keeps them: the open count,
// how many of them a sound has already announced, and the active events and
// known objects that the map layer and the hints read (HalvornMapData).
// The program reads s_halvorn off the main thread (read() on a worker's
// connection, apply() with its answer); reload() does both on the book's
// own connection. A write made elsewhere (on a worker's connection,
// HalvornEvents) tells the book when it has landed (the note... calls) so
// that the counts follow too.
#include "intake/halvorn_events.h"
#include "monitor/halvorn_layer.h"

namespace corvane {

class DatabaseConnection;

class HalvornEventBook {
public:
    HalvornEventBook(HalvornMapData& data, const DatabaseConnection& db) : data_(data), db_(db) {}

    int openCount() const { return openCount_; }
    int unacked() const { return unacked_; }

    // What a read of s_halvorn gives: the open count, the events active at
    // the stored moment `now` and the objects.
    struct Reading {
        int openCount = 0;
        QList<HalvornEventRow> events;
        QList<HalvornObjectRow> objects;
    };
    // On any connection (a worker's); *error says why it failed (the first
    // failure, lockedTableText() behind a held table), and then the reading
    // is not to be applied.
    static Reading read(const DatabaseConnection& db, double now, QString* error);
    // A reading taken in: true when more events are open than were
    // announced (they count as announced from now on).
    bool apply(Reading reading);

    // read() and apply() on the book's connection; a failed read leaves
    // everything as it was.
    bool reload(double now);

    // Every open event acknowledged: none is left to announce. Throws DbError.
    void acknowledgeAll(double now);
    // The active event at `index` of the data's events acknowledged; throws
    // DbError when it was not stored, and then it is not counted.
    void acknowledgeAt(int index, double now);
    // An event the link received; throws DbError when it is not stored. An
    // acknowledgement takes one off the announced count.
    HalvornEvents::Stored store(const HalvornEvent& e, double now);

    // What a write made on another connection did, once it has landed.
    void noteStored(HalvornEvents::Stored stored);
    void noteAcknowledgedAll();
    void noteAcknowledgedOne();

private:
    HalvornEvents events() const;

    HalvornMapData& data_;
    const DatabaseConnection& db_;
    int openCount_ = 0;
    int unacked_ = 0;
};

}  // namespace corvane
