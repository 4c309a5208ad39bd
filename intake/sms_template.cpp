/*
 * Supplies default SMS texts, renders a template preview and moves an SMS record into an object's
 * settings in two steps. prepare_sms works on a copy of the object and returns what has to be
 * stored. apply_sms then changes the objects in memory, and it is to be called once the storing
 * has succeeded. Both look the object up again by id, so an index is not kept between the steps.
 */
#include "intake/sms_template.h"

#include "data/objects.h"
#include "data/selected_object.h"
#include "shell/language.h"


namespace corvane {

// Out-of-range events are clamped: 12 becomes 9 and gives string 1354, just before the template's
// 1355.
QString defaultSmsName(int k) { return restr(1345 + qBound(0, k, 9)); }

QString defaultSmsTemplate() { return restr(1355); }

QString Translit(const QString& text)
{
    // а..я (and А..Я) in alphabet order, ё apart.
    static const char* const lower[32] = {"a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k",
                                          "l", "m", "n", "o", "p", "r", "s", "t", "u", "f", "kh",
                                          "ts", "ch", "sh", "shch", "`", "y", "`", "e", "yu", "ya"};
    // Only the first Latin letter is a capital, so "ЩИ" becomes "ShchI".
    static const char* const upper[32] = {"A", "B", "V", "G", "D", "E", "Zh", "Z", "I", "Y", "K",
                                          "L", "M", "N", "O", "P", "R", "S", "T", "U", "F", "Kh",
                                          "Ts", "Ch", "Sh", "Shch", "`", "Y", "`", "E", "Yu", "Ya"};
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // ё and Ё lie outside the contiguous Unicode ranges that index the tables, so they need
        // their own branches.
        if (u == u'ё') {
            out += QLatin1String("yo");
        } else if (u == u'Ё') {
            out += QLatin1String("Yo");
        } else if (u >= u'а' && u <= u'я') {
            // ж is six places after а, and entry 6 is "zh".
            out += QLatin1String(lower[u - u'а']);
        } else if (u >= u'А' && u <= u'Я') {
            out += QLatin1String(upper[u - u'А']);
        } else {
            out += c;
        }
    }
    return out;
}

QString sms_preview(const QString& templ, bool translit, const QDateTime& now)
{
    QString s = templ;
    // The replacements run one after another on the same string, so a placeholder inside an
    // inserted text is replaced too if its turn comes later.
    s.replace(QStringLiteral("%MESSAGE%"), restr(1356), Qt::CaseInsensitive);
    s.replace(QStringLiteral("%DATA%"), restr(1357), Qt::CaseInsensitive);
    s.replace(QStringLiteral("%OBJECT%"), restr(1358), Qt::CaseInsensitive);
    s.replace(QStringLiteral("%PHONE%"), QStringLiteral("+79060000000"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("%TIME%"), now.toString(QStringLiteral("dd-MM-yyyy hh:mm:ss")), Qt::CaseInsensitive);
    s.replace(QStringLiteral("%VERSION%"), QStringLiteral("05.01d"), Qt::CaseInsensitive);
    // Runs last so that the inserted sample values are transliterated as well.
    return translit ? Translit(s) : s;
}

SmsApplied prepare_sms(const Objects& objects, qint32 idObj, const smservice& sms)
{
    SmsApplied applied;
    const int at = objects.ind_from_id_obj(idObj);
    if (at < 0) {
        applied.error = QStringLiteral("объект %1 не найден").arg(idObj);
        return applied;
    }
    // A copy, so the object in memory keeps its old record if the storing fails.
    obj o = objects.allObjects[size_t(at)].obj;
    applied.rowId = o.row_id > 0 ? o.row_id : 0;
    o.sms = sms;
    applied.sel = selectedFrom(o);
    applied.ok = true;
    return applied;
}

void apply_sms(Objects& objects, qint32 idObj, const smservice& sms, int selected)
{
    const int at = objects.ind_from_id_obj(idObj);
    if (at < 0)
        return;
    objects.allObjects[size_t(at)].obj.sms = sms;
    // sel belongs to the object selected in the tree, maybe another one.
    if (at == selected)
        objects.sel.selSms = sms;
}

}  // namespace corvane
