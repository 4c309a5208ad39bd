#pragma once
// The SMS notification template of one object: the default short names
// and template, the preview with its sample values, the transliteration
// into Latin letters, and the storing of the record into the object and
// its options text.
#include "data/object_options_blob.h"

#include <QDateTime>
#include <QSqlDatabase>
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

// Stores `sms` into object `idObj` and its options text (the row found by
// id). False with *error when the object or its row is missing or the
// write failed; the object in memory then keeps its old record.
bool store_sms(Objects& objects, QSqlDatabase db, qint32 idObj, const smservice& sms, QString* error = nullptr);

}  // namespace corvane
