#include "shell/qt_catalogue.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QPointer>
#include <QStyle>
#include <QTabBar>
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

QString QtCatalogue::tabCloseTip()
{
    // Qt's own context and text for the tab bar's close button.
    return QCoreApplication::translate("CloseButton", "Close Tab");
}

void QtCatalogue::retitleTabCloseButtons()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // Qt posts the language change to the windows; the switch is done when
    // it returns (the program's own texts are set at once too), so deliver
    // it now: the standard buttons take their captions from it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    const QString tip = tabCloseTip();
    for (QWidget* w : QApplication::allWidgets()) {
        auto* bar = qobject_cast<QTabBar*>(w);
        if (!bar || !bar->tabsClosable())
            continue;
        const auto side = QTabBar::ButtonPosition(
            bar->style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, bar));
        for (int i = 0; i < bar->count(); ++i)
            if (QWidget* button = bar->tabButton(i, side))
                button->setToolTip(tip);
    }
}

}  // namespace corvane
