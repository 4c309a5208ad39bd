/*
 * Turns the text typed into the preview's boxes into usable numbers and builds its page status
 * text.
 */
#include "analysis/preview_navigation.h"

#include "shell/language.h"
#include "shell/numtext.h"

#include <algorithm>

namespace corvane {

int previewZoom(const QString& text, bool* valid)
{
    bool ok = false;
    const qint64 n = parseInt(text, &ok);
    // 10000 is still accepted; 10001 gives 100.
    const bool good = ok && n > 0 && n <= 10000;
    if (valid)
        *valid = good;
    return good ? int(n) : 100;
}

int typedPage(const QString& text, int current, int count)
{
    bool ok = false;
    const qint64 n = parseInt(text, &ok);
    // Without pages the upper limit would lie below 1, and std::clamp requires its limits in
    // order.
    if (!ok || count < 1)
        return current;
    return int(std::clamp<qint64>(n, 1, count));
}

QString previewStatusText(int current, int count)
{
    if (count < 1 || current < 1)
        return QString();
    return restr(1312) + QString::number(current) + restr(1313) + QString::number(count) + QLatin1Char('.');
}

}  // namespace corvane
