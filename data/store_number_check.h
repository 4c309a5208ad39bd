#pragma once
// The properties dialog's check while one object is added (no own number,
// no own row) or edited: its own number and row are not "another object".
// The store answers; a failed read answers nothing: the failure says why,
// and Apply stays refused.
#include "data/object_directory_host.h"
#include "data/object_directory_store.h"

namespace corvane {

class StoreNumberCheck final : public ObjectNumberCheck {
public:
    StoreNumberCheck(ObjectDirectoryStore& store, StoreTarget target, qint32 ownNumber, qint64 ownRowId)
        : store_(store), target_(std::move(target)), ownNumber_(ownNumber), ownRowId_(ownRowId)
    {
    }
    void askNumber(qint32 number, Answer answer) const override;

private:
    ObjectDirectoryStore& store_;
    StoreTarget target_;
    qint32 ownNumber_;
    qint64 ownRowId_;
};

}  // namespace corvane
