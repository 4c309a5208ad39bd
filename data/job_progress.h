#pragma once
// Progress of long database work on the main thread, as its caller shows
// it: a total and the count done, a text of its own, or a percent (the
// zip's). Every call runs window messages; false means the program is
// closing and the work stops. The object lives as long as the work: while
// it does, the controls that could start the work again stay locked.
#include <QString>
#include <QtGlobal>

namespace corvane {

class JobProgress {
public:
    virtual ~JobProgress() = default;
    virtual void setTotal(qint64 total) = 0;
    virtual bool step(qint64 done) = 0;
    virtual bool text(const QString& text) = 0;
    virtual bool percent(int value) = 0;
};

}  // namespace corvane
