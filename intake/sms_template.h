#pragma once
// The SMS notification template of one object: the default short names
// and template, the preview with its sample values, the transliteration
// into Latin letters, and the record put into the object (its options
// text is then stored by ObjectRowStore::saveOptions).
#include "data/object_options_blob.h"

#include <QDateTime>
#include <QString>

namespace corvane {

class Objects;

// The short name of event `k` (0..9) shown when the stored one is empty,
// and the template used when none is stored (in the current language).
QString defaultSmsName(int k);
QString defaultSmsTemplate();

// Cyrillic letters of the cp1251 alphabet into Latin strings; the soft and
// hard signs become a backquote; anything else stays.
QString Translit(const QString& text);

// refresh_temp: the placeholders replaced (any case, in the fixed order)
// by sample values, `now` as "dd-MM-yyyy hh:mm:ss", then transliterated
// when asked.
QString sms_preview(const QString& templ, bool translit, const QDateTime& now);

// What apply_sms did.
struct SmsApplied {
    bool ok = false;
    QString error;     // !ok: why
    qint64 rowId = 0;  // the object's row, 0: not known (its first row)
    smservice before;  // the record it replaced
};

// Puts `sms` into object `idObj` and that object's settings into
// objects.sel, ready to be stored as its options text. Not ok when the
// object is missing; nothing is changed then.
SmsApplied apply_sms(Objects& objects, qint32 idObj, const smservice& sms);
// Puts the replaced record back (the options text was not stored).
void restore_sms(Objects& objects, qint32 idObj, const smservice& before);

}  // namespace corvane
