#pragma once
// The odometer dialog of one object without its window: the two snapshots
// it shows, whether the last calculation is behind the newest position,
// the recalculation, the reset and a newly typed reading.
//
// A typed reading X is the odometer at the last calculation's moment: the
// distance counted since the base reading (prkm2 - prkm1 as the dialog
// had them before the typing began) is kept, so prkm1 := X - (prkm2 -
// prkm1). Every keystroke starts from those values again, so typing
// "1234.56" one character at a time ends where typing it at once does.
#include "analysis/mileage.h"

#include <QString>

namespace corvane {

class OdometerEdit {
public:
    enum class Status {
        Unknown,      // no position known: the label keeps what it showed
        Required,     // "Требуется пересчет пробега!"
        UpToDate,     // "Пересчет пробега не требуется" (on showing)
        Recalculated  // "Пересчет пробега не требуется" (after "Пересчитать")
    };

    // The values the dialog opens with (times: stored minus tzOffset).
    void start(double prtm1, double prkm1, double prtm2, double prkm2);

    // On showing, the object's oldest and newest position (stored times):
    // prtm1 := the oldest, the newest message's time := the newest (both
    // less tzOffset); up to date when the last calculation is within 1 s
    // of the newest.
    void positions(double oldestStored, double newestStored, double tzOffset);

    // The dates the dialog's fields hold now (the user may change them).
    void setTimes(double prtm1, double prtm2);

    // "Пересчитать" needs the newest position.
    bool canRecalculate() const { return newest_ > 0; }
    // The calculation of "Пересчитать": the object's positions from prtm1
    // to the newest message, in stored time. The edges are the whole
    // seconds the fields show, widened by half a second so that the
    // positions on them are counted.
    MileageQuery recalculation(MileageQuery query) const;
    // Its result: prkm2 := km + prkm1 cut to 0.1 km, prtm2 := the newest.
    void recalculated(const probeg_result& r);

    // A reading typed into the second km field; false, nothing changed,
    // when the text is not a number.
    bool typed(const QString& text);

    // "Сброс на "0"": both readings 0.
    void reset();

    // "Применить": the texts of the two km fields as the readings, cut to
    // 0.1 km. False with *why, nothing changed, when one is not a number.
    bool accept(const QString& prkm1Text, const QString& prkm2Text, QString* why);

    double prtm1() const { return prtm1_; }
    double prkm1() const { return prkm1_; }
    double prtm2() const { return prtm2_; }
    double prkm2() const { return prkm2_; }
    double newest() const { return newest_; }
    Status status() const { return status_; }
    // The status label's text (empty for Unknown).
    QString statusText() const;
    // The second km field takes typing once the calculation is up to date.
    bool readingEditable() const { return status_ == Status::UpToDate || status_ == Status::Recalculated; }

private:
    double prtm1_ = 0, prkm1_ = 0, prtm2_ = 0, prkm2_ = 0;
    // The readings the typing starts from.
    double basePrkm1_ = 0, basePrkm2_ = 0;
    double newest_ = 0;
    Status status_ = Status::Unknown;
};

}  // namespace corvane
