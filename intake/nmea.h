#pragma once
// NMEA 0183 sentences of a GPS receiver: the sentence body (TrimNMEA), its
// fields (ParseNMEA, which the track import uses as well), the lines of the
// byte stream, and the receiver state that RMC and GGA sentences of any
// talker ("GP", "GN", "GL", ...) keep, with the rule that decides when a
// message row is stored.
#include <QString>
#include <QStringList>

#include <optional>

#include "intake/mess_auto.h"
#include "intake/pending_row.h"

namespace corvane {

using NMEADataArray = QStringList;

// Cuts a line to the sentence body: everything up to and including the
// first "$" (else the first "!") goes, then everything from the first "*".
void TrimNMEA(QString& line);

// The fields of a line: trimmed, then split at every ","; field 0 is the
// sentence name ("GPRMC"), a line ending in "," has an empty last field.
NMEADataArray ParseNMEA(const QString& line);

// The lines of the byte stream: every complete line (ended by LF, a CR
// before it dropped). A stretch without LF longer than kMaxLine is
// dropped as junk.
class NmeaLineBuffer {
public:
    static constexpr int kMaxLine = 4096;

    // Appends received bytes; returns the complete lines. *overflowed is set
    // when bytes were dropped.
    QStringList feed(const QByteArray& bytes, bool* overflowed = nullptr);
    void clear() { pending_.clear(); }
    int pending() const { return int(pending_.size()); }

private:
    QByteArray pending_;
};

// `nmeaState` / `nmeaStored`.
struct NmeaState {
    double fixDate = 0;  // day count of the date (RMC)
    double fixTime = 0;  // day fraction, UTC (GGA)
    double lon = 0;      // degrees, east positive
    double lat = 0;      // degrees, north positive
    int height = 0;      // metres
    double knots = 0;    // speed over ground (RMC)
    int satellites = 0;
    bool valid = false;  // an RMC with status A confirmed the GGA of the same fix
    bool noFix = false;  // an RMC with status V

    double moment() const { return fixDate + fixTime; }
    int kmh() const;     // the speed as the panel shows it
};

// The fix panel's five lines (lb1 .. lb5).
struct NmeaPanel {
    QString lines[5];
};

// One row to store and its line in the incoming-messages window.
struct NmeaStore {
    pending_row row;
    int code = 255;
};

class NmeaReceiver {
public:
    enum class Line { Other, Rmc, Gga };

    struct Outcome {
        Line sentence = Line::Other;  // an RMC or GGA line (the connection test)
        bool parsed = true;           // false: a field did not parse
        std::optional<NmeaPanel> panel;
        std::optional<NmeaStore> store;
    };

    // `comPeriod`: seconds between two stored rows of the same state.
    explicit NmeaReceiver(int comPeriodSeconds = 3) : period_(comPeriodSeconds) {}
    void setPeriod(int seconds) { period_ = seconds; }

    // Forgets the state (the receiver was connected again).
    void reset();

    // Handles one line. `idObj` > 0: an object is selected and rows may be
    // stored for it; `recvNow` is the local receive moment of the row.
    Outcome handleLine(const QString& line, int idObj, double recvNow);
    // The row was stored (or its store was given up): the state becomes the
    // stored one.
    void stored() { stored_ = state_; }

    const NmeaState& state() const { return state_; }
    const NmeaState& storedState() const { return stored_; }

private:
    bool rmc(const NMEADataArray& f);
    bool gga(const NMEADataArray& f);
    NmeaPanel panel() const;
    NmeaStore makeStore(int idObj, double recvNow);

    struct RmcFix {
        double time = 0;
        double lat = 0;
        double lon = 0;
    };

    int period_;
    NmeaState state_;
    NmeaState stored_;
    bool ggaSeen_ = false;
    std::optional<RmcFix> pendingRmc_;  // an RMC with status A waiting for its GGA
};

// The line of the incoming-messages window for a stored row.
mess_auto nmea_window_entry(const NmeaStore& s, double tzOffset);

}  // namespace corvane
