#pragma once
// Which tracked objects the logged-in user may see. The users and rights
// code implements it; the objects directory asks it before it loads rows.
#include <QString>
#include <QVector>
#include <QtGlobal>

namespace corvane {

class ObjectRights {
public:
    virtual ~ObjectRights() = default;
    // True for the built-in administrator, who sees every object.
    virtual bool seesAllObjects() const = 0;
    // The allowed objects of any other user, in list order (may be empty).
    virtual QVector<qint32> allowedObjects() const = 0;
};

// A fixed answer: every object, or exactly the listed ones.
class FixedObjectRights : public ObjectRights {
public:
    FixedObjectRights() = default;
    explicit FixedObjectRights(QVector<qint32> allowed) : m_all(false), m_allowed(std::move(allowed)) {}

    bool seesAllObjects() const override { return m_all; }
    QVector<qint32> allowedObjects() const override { return m_allowed; }

private:
    bool m_all = true;
    QVector<qint32> m_allowed;
};

// get_filter: "id_obj=5 or id_obj=7" for the ids 5 and 7; empty for none.
// Built from the numbers only.
inline QString objectFilter(const QVector<qint32>& ids)
{
    QString out;
    for (qint32 id : ids) {
        if (!out.isEmpty())
            out += QStringLiteral(" or ");
        out += QStringLiteral("id_obj=") + QString::number(id);
    }
    return out;
}

}  // namespace corvane
