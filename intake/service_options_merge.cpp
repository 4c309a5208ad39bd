/*
 * Builds one set of options from the service's text and the object in memory, writes it out as the
 * new text and applies it to the object. The number of items read decides, at fixed thresholds,
 * which side supplies a value. The memory snapshot is taken first because the object itself is
 * overwritten near the end.
 */
#include "intake/service_options_merge.h"

#include "data/object_options_blob.h"
#include "data/objects_loader.h"
#include "data/selected_object.h"
#include "intake/object_sync.h"

namespace corvane {

namespace {
const QString kMarker = QStringLiteral("#base64#");
}

MergedOptions merge_service_options(const QByteArray& service, obj& o, const QVector<GroupRow>& groups)
{
    MergedOptions out;
    SelectedObject mine = selectedFrom(o);
    mine.selGroupId = o.id_group;
    const ObjectOptions memory = optionsFrom(mine, o.id_obj, groups);

    // Reading starts from a copy of the object's options, so items the text lacks keep their
    // values. A failed read may have changed part of that copy, hence the reset below.
    ObjectOptions merged = memory;
    const OptionsReadResult r = readObjectOptions(service, merged);
    const int items = r.ok ? r.items : 0;
    if (!r.ok)
        merged = memory;
    out.serviceItems = items;
    if (items < 6)
        merged.calibration2.clear();  // tank 2 from memory, its table emptied
    // Always the object's own.
    merged.pass = o.pass;
    merged.recCounter = o.rec_counter;
    // Copied when there, not read.
    merged.imei = items >= 8 ? r.imeiLine : memory.imei;
    if (items >= 10) {
        out.groups = merged.groups;
        out.hasGroups = !merged.groups.isEmpty();
    } else {
        merged.groupId = memory.groupId;
        merged.groups = groups;
    }
    out.newId = o.id_obj;
    if (items >= 18) {
        bool ok = false;
        // A line of "40005" gives 40005; "0", a negative number or other text leaves the object's
        // own id.
        const qint32 id = r.idObjLine.trimmed().toInt(&ok);
        if (ok && id > 0)
            out.newId = id;
    }
    merged.idObj = out.newId;
    out.text = writeObjectOptions(merged);

    applyOptions(merged, o);
    o.rec_counter = memory.recCounter;
    if (items >= 10)
        o.id_group = merged.groupId;
    if (items >= 2 && merged.inputNames[0].left(kMarker.size()).compare(kMarker, Qt::CaseInsensitive) == 0) {
        out.hasDescription = true;
        out.description = syncDescription(merged.inputNames[0]);
        o.description = out.description;
    }
    return out;
}

}  // namespace corvane
