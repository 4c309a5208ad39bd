#pragma once
// Qt's own texts (the file, print and colour dialogs, the standard buttons)
// in the interface's language: the catalogues of Qt's translations folder
// (Debian's qt6-translations-l10n). The built-in Russian interface loads
// Qt's Russian catalogue; any other language leaves Qt's own English.
#include <QString>

namespace corvane {

class QtCatalogue {
public:
    // Installs Qt's catalogue for `code` ("ru") in place of the one in use;
    // an empty code removes it. False, with *why, when the catalogue is not
    // found (Qt's texts then stay English).
    static bool use(const QString& code, QString* why = nullptr);
    // The code in use; empty for Qt's own English.
    static QString current();
    // Where the catalogues are looked for.
    static QString folder();
    // After a switch of the catalogue: delivers Qt's language change to
    // the windows now, and sets the tooltip of the tab bars' close buttons
    // again (Qt sets it once, when it makes them, and ignores a language
    // change). It visits every widget of the program.
    static void retitleTabCloseButtons();
    static QString tabCloseTip();
};

}  // namespace corvane
