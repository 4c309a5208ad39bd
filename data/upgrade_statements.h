#pragma once
// The fixed list of schema changes that brings a database of any earlier
// version to the current schema. Most statements are named texts of the
// language manager (restrN); their Russian texts are kept here. A statement
// made of several named texts joins them without a separator.
#include <QString>
#include <QVector>

namespace corvane {

struct UpgradePart {
    int restr = 0;  // the named text (restr262 ...), 0 for a fixed text
    QString text;   // its Russian text
};

struct UpgradeStatement {
    int no = 0;  // 1..90
    QVector<UpgradePart> parts;
};

// Statements 1 to 90 in order. Statement 73 (the grant) has no text here: it
// is built from the password when it runs.
const QVector<UpgradeStatement>& upgradeStatements();

// The statement numbered `no` (1..90).
const UpgradeStatement& upgradeStatement(int no);

}  // namespace corvane
