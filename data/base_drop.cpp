/*
 * Drops the database named on the page, after checks that go from the cheapest to the final one:
 * not the working database, listed as a program database, confirmed by the user. Only then is a
 * connection opened and the drop run. The stored settings and the page's list change only once the
 * server has dropped it, so a refusal or failure leaves them as they were.
 */
#include "data/base_drop.h"

#include "data/base_work.h"
#include "data/connection.h"
#include "data/data_module.h"
#include "data/database_page.h"
#include "data/db_create.h"
#include "shell/app.h"
#include "shell/language.h"
#include "shell/message_balloon.h"
#include "shell/settings.h"

namespace corvane {
namespace {

// Named texts of the drop.
constexpr int kDropCurrentTitle = 1183, kDropCurrentText = 1184;
constexpr int kDropTitle = 1185, kDropText = 1186;
constexpr int kDroppedTitle = 1187, kDroppedText = 1188;

}  // namespace

BaseDrop::BaseDrop(App& app, DataModule& data, DatabasePage& page) : app_(app), data_(data), page_(page) {}

void BaseDrop::dropOnPage()
{
    const QString name = page_.baseName().trimmed();
    // Tested before the list, so that the working database gets its own message whether it is
    // listed or not.
    if (name == app_.settings.dbName) {
        app_.balloon.ask(restr(kDropCurrentTitle), restr(kDropCurrentText), BalloonKind::Error, BalloonButtons::Ok);
        return;
    }
    QStringList listed = page_.listedBases();
    if (!listed.contains(name)) {
        showBaseError(app_, QStringLiteral("База %1 не из списка баз программы: удалять её программа не станет").arg(name));
        return;
    }
    const int answer = app_.balloon.ask(restr(kDropTitle), restr(kDropText) + name + QStringLiteral("\"?!"),
                                        BalloonKind::Confirmation, BalloonButtons::YesNo);
    if (!MessageBalloon::confirmed(answer))
        return;
    // Connected only after the answer, so no link idles behind the question, and without a default
    // database, since the work is on the server as a whole.
    ConnectionParams params = data_.localParams();
    params.database.clear();
    ScopedConnection connection(params, QStringLiteral("drop_base"));
    QString why = connection.error();
    QSqlDatabase server = connection.db();
    // The drop is tried only on an open connection. `why` holds the connection's error until
    // dropDatabase is reached and can put its own there.
    if (!connection.isOpen() || !dropDatabase(server, name, &why)) {
        showBaseError(app_, QStringLiteral("База %1 не удалена: %2").arg(name, why));
        return;
    }
    forgetBaseKey(name);
    app_.Memo_Lines_Add(QStringLiteral("База %1 удалена").arg(name));
    app_.balloon.ask(restr(kDroppedTitle), restr(kDroppedText) + name + QLatin1Char('"'), BalloonKind::Warning,
                     BalloonButtons::Ok);
    // The list as it stands now, without this one.
    listed = page_.listedBases();
    listed.removeAll(name);
    page_.setListedBases(listed);
    // Emptied so that the field does not go on naming a database that is gone.
    page_.clearBaseName();
}

}  // namespace corvane
