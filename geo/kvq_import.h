#pragma once
// Importing a checked map file (kvq_file.h) into the tables by the import
// modes: a group of the same name replaced (1), added to (2) or given a new
// name with a number (3); a primitive of the same comment in the target
// group replaced (1) or the new one given a number (2). Names and comments
// compare exactly; the numbers come from one read of the names. Primitives
// and vertices go in multi-row inserts; the three tables are analysed at the
// end.
#include <QSqlDatabase>
#include <QString>

#include "geo/kvq_file.h"

namespace corvane {

struct ImportModes {
    int group = 2;      // 1 replace, 2 add to, 3 new name
    int primitive = 2;  // 1 replace, 2 new name
};

// What the import shows while it runs (the labels and bars of the caller).
class ImportProgress {
public:
    virtual ~ImportProgress() = default;
    virtual void groupStarted(const QString& name, int index, int count) = 0;
    virtual void primitiveStarted(const QString& comment, int index, int count) = 0;
};

struct ImportReport {
    bool ok = true;
    QString error;  // the failing statement's error
    int groups = 0;      // groups written to (made or added to)
    int primitives = 0;  // primitives inserted
    int vertices = 0;    // vertices inserted
};

// The smallest k from 1 up for which `base` + k is not among `taken`.
QString numberedName(const QString& base, const QStringList& taken);

ImportReport importKvq(QSqlDatabase db, const KvqMap& map, ImportModes modes, ImportProgress* progress = nullptr);

class CardsImportWindow;

// ImportCards in two halves around the writing (importKvq), so that the
// writing can run on a worker while the window stays on its own thread.
//
// The first half: the map file at `path` read and checked whole, then the
// modes asked, then the progress shown. A file that does not read or parse
// is refused with a warning before anything is asked; false then (`refused`
// says why) and also when the question is cancelled (`refused.ok` false,
// no error). Nothing is written either way.
bool startCards(const QString& path, CardsImportWindow& window, KvqMap& map, ImportModes& modes,
                ImportReport& refused);
// The second half, with what the writing reported: the progress hidden, the
// list read again, then a warning that counts what was written until the
// failing statement, or the success.
void finishCards(const QString& path, const ImportReport& written, CardsImportWindow& window);

}  // namespace corvane
