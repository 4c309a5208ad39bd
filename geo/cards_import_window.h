#pragma once
// What importing a map file into the primitive tables asks the window and
// tells it: the import modes, the progress panel (ImportProgress for its
// labels and bars), warnings, the groups list and the success.
#include <QString>

#include "geo/kvq_import.h"

namespace corvane {

class CardsImportWindow : public ImportProgress {
public:
    // The import modes (`modes` holds the defaults); false when cancelled.
    virtual bool askModes(ImportModes& modes) = 0;
    // The progress panel shown while the import runs.
    virtual void showProgress(bool on) = 0;
    virtual void warn(const QString& text) = 0;
    // The groups were written: the list is read again.
    virtual void refreshList() = 0;
    // Every group of the file is in.
    virtual void completed() = 0;
};

}  // namespace corvane
