#pragma once
// What the database page's jobs (creation, copy, restore, drop, the
// planner's copy and optimisation) and the table file dialogs share: how a
// failure is told, the key a database's own settings keep in the key store,
// the time-stamped lines of the status log.
#include <QString>
#include <QStringList>

namespace corvane {

class App;

// A failure: the text and then each detail line in the status log, and a
// balloon with the text and the first three details.
void showBaseError(App& app, const QString& text, const QStringList& details = {});

// Removes the key-store key of database `name` (its workstation settings),
// as when the database is made anew, restored or dropped.
void forgetBaseKey(const QString& name);

// "<date> <hh:mm:ss> <text>", the start and end lines of a planned job.
QString stampedLine(const QString& text);

}  // namespace corvane
