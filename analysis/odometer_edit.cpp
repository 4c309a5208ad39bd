/*
 * Holds the dialog's readings and status between user actions. start sets the values, positions
 * supplies the newest position, and only then can recalculation build a query whose result comes
 * back through recalculated. Typing works from a separate base pair of readings, which every other
 * change of the readings renews.
 */
#include "analysis/odometer_edit.h"

#include "shell/language.h"
#include "shell/numtext.h"

namespace corvane {

namespace {

constexpr int kRecalculationRequired = 1314, kUpToDate = 1315, kRecalculated = 1316;
constexpr double kHalfSecond = 0.5 / 86400;

}  // namespace

void OdometerEdit::start(double prtm1, double prkm1, double prtm2, double prkm2)
{
    prtm1_ = prtm1;
    prkm1_ = basePrkm1_ = prkm1;
    prtm2_ = prtm2;
    prkm2_ = basePrkm2_ = prkm2;
    // Zero keeps canRecalculate false until positions is called.
    newest_ = 0;
    status_ = Status::Unknown;
}

void OdometerEdit::positions(double oldestStored, double newestStored, double tzOffset)
{
    prtm1_ = oldestStored - tzOffset;
    newest_ = newestStored - tzOffset;
    status_ = mileageUpToDate(prtm2_, newest_) ? Status::UpToDate : Status::Required;
}

void OdometerEdit::setTimes(double prtm1, double prtm2)
{
    prtm1_ = prtm1;
    prtm2_ = prtm2;
}

MileageQuery OdometerEdit::recalculation(MileageQuery query) const
{
    // The offset is added back just below, so calc_probeg must not convert the bounds again.
    query.applyTz = false;
    query.t1 = prtm1_ + query.tzOffset - kHalfSecond;
    query.t2 = newest_ + query.tzOffset + kHalfSecond;
    return query;
}

void OdometerEdit::recalculated(const probeg_result& r)
{
    // Unlike applyRecalculation, this leaves prkm1 alone, and prkm2 may come out lower than
    // before.
    prkm2_ = okr2(1, r.km + prkm1_);
    prtm2_ = newest_;
    basePrkm1_ = prkm1_;
    basePrkm2_ = prkm2_;
    status_ = Status::Recalculated;
}

bool OdometerEdit::typed(const QString& text)
{
    bool ok = false;
    const double x = parseDouble(text.trimmed(), &ok);
    if (!ok)
        return false;
    obj o;
    // From base 100 and 150, typing "1" gives prkm1 -49 and "12" then gives -38, both keeping the
    // distance of 50.
    o.prkm1 = basePrkm1_;
    o.prkm2 = basePrkm2_;
    if (!typeOdometer(o, text))
        return false;
    prkm1_ = o.prkm1;
    prkm2_ = x;
    return true;
}

void OdometerEdit::reset()
{
    // The times and the status stay as they were.
    prkm1_ = prkm2_ = basePrkm1_ = basePrkm2_ = 0;
}

bool OdometerEdit::accept(const QString& prkm1Text, const QString& prkm2Text, QString* why)
{
    bool ok1 = false, ok2 = false;
    const double km1 = parseDouble(prkm1Text.trimmed(), &ok1);
    const double km2 = parseDouble(prkm2Text.trimmed(), &ok2);
    // When both texts are bad, the message names the first.
    if (!ok1 || !ok2) {
        if (why)
            *why = QStringLiteral("Пробег \"%1\" не является числом").arg(ok1 ? prkm2Text : prkm1Text);
        return false;
    }
    prkm1_ = basePrkm1_ = okr2(1, km1);
    prkm2_ = basePrkm2_ = okr2(1, km2);
    return true;
}

QString OdometerEdit::statusText() const
{
    switch (status_) {
    case Status::Required:
        return restr(kRecalculationRequired);
    case Status::UpToDate:
        return restr(kUpToDate);
    case Status::Recalculated:
        return restr(kRecalculated);
    case Status::Unknown:
        break;
    }
    return QString();
}

}  // namespace corvane
