#pragma once
// The dialogs of the map's object tools, over the program's windows: the
// point symbol (fmPoints), the note (fmComment), the choice among vehicles
// (fmObjects) and the browser (fmInet). A window that was not made answers
// as cancelled.
#include "map/object_tools.h"

namespace corvane {

class App;

class ObjectToolWindows : public ObjectToolDialogs {
public:
    explicit ObjectToolWindows(App& app) : app_(app) {}

    bool choosePointSymbol(int& index, QString& text) override;
    bool editComment(QString& text) override;
    bool chooseObject(const QStringList& items, int& index) override;
    void openLink(const QString& link) override;
    // Without the primitives wiring in front there is no object list.
    void figuresChanged() override {}
    void figureSelected(int) override {}

private:
    App& app_;
};

}  // namespace corvane
