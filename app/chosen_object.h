#pragma once
// The object a page shows its reports for. The track's objectChanging
// comes for every choice of an object, also when the same object is chosen
// again (the objects directory chooses the selected object again when it
// closes): only the choice of another object forgets the reports; a report
// otherwise stays until it is built again.
#include "data/objects.h"

namespace corvane {

class ChosenObject {
public:
    // True when `index` names another object than the last call did, or no
    // object at all.
    bool changes(const Objects& objects, int index)
    {
        const int id = objects.valid(index) ? int(objects.allObjects[size_t(index)].obj.id_obj) : 0;
        const bool other = id == 0 || id != id_;
        id_ = id;
        return other;
    }

private:
    int id_ = 0;
};

}  // namespace corvane
