#pragma once
// The SMS notification template of one object: the default short names
// and template, the preview with its sample values, the transliteration
// into Latin letters, and the options text that carries the record (stored
// by ObjectRowStore::saveOptions; the object in memory takes the record
// only once it is stored).
#include "data/object_options_blob.h"
#include "data/selected_object.h"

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

// What storing a record as an object's options text takes.
struct SmsApplied {
    bool ok = false;
    QString error;       // !ok: why
    qint64 rowId = 0;    // the object's row, 0: not known (its first row)
    SelectedObject sel;  // the object's settings with the record in them
};

// The settings of object `idObj` with `sms` in them, ready to be stored as
// its options text; nothing in memory changes. Not ok when the object is
// missing.
SmsApplied prepare_sms(const Objects& objects, qint32 idObj, const smservice& sms);
// The record was stored: it goes into object `idObj` (when it is still
// there), and into objects.sel only when that object is the one at
// `selected` (the tree's selection, whose settings sel holds).
void apply_sms(Objects& objects, qint32 idObj, const smservice& sms, int selected);

}  // namespace corvane
