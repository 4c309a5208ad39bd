/*
 * Answers whether another object has a number, at once for the object's own number and otherwise
 * through the store's signal.
 */
#include "data/store_number_check.h"

#include <memory>

namespace corvane {

void StoreNumberCheck::askNumber(qint32 number, Answer answer) const
{
    if (number == ownNumber_) {
        answer(false, QString());
        return;
    }
    // The answer to this question; the connection ends with it.
    auto link = std::make_shared<QMetaObject::Connection>();
    *link = QObject::connect(&store_, &ObjectDirectoryStore::numberChecked, &store_,
                             [link, number, answer](qint32 asked, bool taken, const QString& failure) {
                                 // The signal carries answers to other questions too; this one
                                 // keeps waiting for its own number.
                                 if (asked != number)
                                     return;
                                 QObject::disconnect(*link);
                                 answer(taken, failure);
                             });
    // Asked after the connect, so that an answer emitted during the call is caught too.
    store_.checkNumber(target_, number, ownRowId_);
}

}  // namespace corvane
