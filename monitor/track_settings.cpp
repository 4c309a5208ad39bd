/*
 * Reads the dialog's controls into Settings, first those bound in the shared table, then the
 * radius and radio groups handled by hand; a missing control leaves these latter settings as they
 * were.
 */
#include "monitor/track_settings.h"

#include "shell/numtext.h"

namespace corvane {

void copyTrackSettings(const TrackSettingsControls& controls, Settings& s)
{
    const auto read = [&controls](const QString& name, ControlKind kind) { return controls.value(name, kind); };
    for (const ControlBinding& b : controlBindings())
        if (QLatin1String(b.window) == QLatin1String(kTrackSettingsWindow))
            storeBinding(s, b.setting, read(b.control, b.kind));

    const auto radio = [&read](const char* name) {
        return read(QString::fromLatin1(name), ControlKind::Radio);
    };
    // The settlement radius is kept in kilometres with a fraction, but the
    // dialog stores whole kilometres.
    if (const QVariant km = read(QStringLiteral("spContr2"), ControlKind::Number); km.isValid())
        s.settlementRadiusKm = double(Round(km.toDouble()));
    // With none of the three checked, coordFormat keeps its value; rbg2 checked gives 2.
    for (int f = 1; f <= 3; ++f)
        if (const QVariant v = read(QStringLiteral("rbg%1").arg(f), ControlKind::Radio); v.toBool())
            s.coordFormat = quint8(f);
    if (const QVariant v = radio("rbb1"); v.isValid())
        s.ctrlAllBookmarks = v.toBool();
    if (const QVariant v = radio("rb1"); v.isValid())
        s.ctrlPriority = v.toBool() ? 1 : 2;
    if (const QVariant v = radio("rbPoints2"); v.isValid())
        s.ctrlRecentOnly = v.toBool();
}

bool selectSecondsEnabled(int periodIndex)
{
    // Items 0 to 5 disable the field; -1, a combo box's index for no choice, enables it, as does
    // 6.
    return periodIndex > 5 || periodIndex < 0;
}

}  // namespace corvane
