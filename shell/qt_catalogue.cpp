#include "shell/qt_catalogue.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace corvane {
namespace {

QPointer<QTranslator> g_translator;
QString g_code;

}  // namespace

QString QtCatalogue::folder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QString QtCatalogue::current()
{
    return g_code;
}

bool QtCatalogue::use(const QString& code, QString* why)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    if (code == g_code && (code.isEmpty() || g_translator))
        return true;
    if (g_translator) {
        QCoreApplication::removeTranslator(g_translator);
        delete g_translator;
    }
    g_code.clear();
    if (code.isEmpty())
        return true;
    auto* translator = new QTranslator(application);
    // qt_<code> names Qt's module catalogues (qtbase and the others) and
    // loads them with it; qtbase_<code> alone holds the dialogs' texts.
    const QString dir = folder();
    if (!translator->load(QStringLiteral("qt_") + code, dir) && !translator->load(QStringLiteral("qtbase_") + code, dir)) {
        delete translator;
        if (why)
            *why = QStringLiteral("каталог Qt для языка %1 не найден в %2").arg(code, dir);
        return false;
    }
    QCoreApplication::installTranslator(translator);
    g_translator = translator;
    g_code = code;
    return true;
}

}  // namespace corvane
