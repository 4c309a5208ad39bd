#pragma once
// The object properties dialog and the objects directory, adjusted to the
// data source the options dialog chose. A window not made stays untouched.
#include "shell/object_dialogs_source.h"

#include <QPointer>

namespace corvane {

class TfmAddObject;
class TfmSprObj;

class ObjectDialogs : public ObjectDialogsSource {
public:
    ObjectDialogs(TfmAddObject* properties, TfmSprObj* directory);
    void adjustForSource(DataSource source) override;

private:
    QPointer<TfmAddObject> properties_;
    QPointer<TfmSprObj> directory_;
};

}  // namespace corvane
