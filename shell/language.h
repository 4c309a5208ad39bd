#pragma once
// The interface language: the built-in Russian texts, the translation files
// (*.lng) in the data root, the named texts restr0..restr1550 that every
// module looks up at the moment of use, and the re-translation of open
// windows when the language is switched.
//
//   corvane::restr(372)          -> "дн" in Russian, "d" in English
//   corvane::restr("restr372")   -> the same, by constant name
//
// Lookups are safe from any thread; switching, window registration and the
// caption hooks belong to the main thread.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

#include "shell/lng_file.h"

class QComboBox;
class QWidget;

namespace corvane {

class WindowTexts;
struct LoadedLanguage;

// Number of named texts: restr0 .. restr1550.
inline constexpr int kNamedTextCount = 1551;
// The built-in administrator's login. The texts restr972 and restr975 are
// the same name; they are answered from this one constant, so the three
// checks of the administrator's login always agree in every language.
inline constexpr int kAdminNameText = 215;

// The text of the named constant restr<n> in the current language; the
// built-in Russian text when the current language lacks it; empty for a
// number outside 0..1550.
QString restr(int n);
// The same by name ("restr372"). Names are case-sensitive; any other name
// gives an empty text.
QString restr(const QString& name);
// The administrator's login in the current language, trimmed.
QString adminName();

// The built-in Russian text of restr<n>.
QString russianText(int n);

class Language : public QObject {
    Q_OBJECT
public:
    // Language identifiers as the translation files carry them: the built-in
    // texts use 1033 and english.lng declares 1049.
    static constexpr int kBuiltInLangId = 1033;

    struct Info {
        QString name;      // "Русский" for the built-in texts, else the file's base name
        QString fileName;  // empty for the built-in texts
        int langId = kBuiltInLangId;
    };

    // Where refresh_sgs writes: grid headers first, then chart texts, then
    // report template texts.
    enum class Captions { Grids, Charts, Reports };

    // The one language manager of the program.
    static Language& instance();

    // The start-up steps: write english.lng into dir and register the
    // translation files found there. dir defaults to the data root.
    void start(const QString& dir = QString());
    // Writes the built-in English translation as dir + "english.lng"
    // (replacing the file; a file with the same bytes is left untouched).
    // A failure only logs a line and returns false.
    bool writeEnglishFile(const QString& dir);
    // Registers the languages: index 0 the built-in Russian, 1 English,
    // then every other "*.lng" file directly in dir, in file-name order
    // (ignoring case).
    // english.lng is always offered, from the built-in translation, even
    // when the file could not be written. Unreadable files are logged and
    // left out.
    void scan(const QString& dir);

    QList<Info> languages() const;
    int count() const;
    int currentIndex() const;

    // Switches the interface language. An index of 0 or below means the
    // built-in Russian; an index beyond the list is logged and also gives
    // Russian. Every registered window is re-translated (not walked when
    // the built-in Russian stays in use: it shows its own texts already),
    // then languageChanged is emitted (the options dialog follows it to
    // offer every language found). Returns the index now in use.
    int setlanguage(int index);

    // Captures the Russian texts of a window (and its child widgets, menus
    // and actions) and shows it in the current language. The registration
    // ends when the window is destroyed.
    void registerWindow(QWidget* window);
    // Captures the texts of controls added to the registered windows since
    // they registered (wiring places controls after the windows are made)
    // and shows them in the current language. A switch does this too.
    void recaptureWindows();
    // Windows made on demand (a dialog on the stack) are registered when
    // first shown, when a translation knows their section. On from the
    // first registration or start(); needs the application object.
    void watchShownWindows();
    bool isRegistered(const QWidget* window) const;

    // The translated text of one window text in the current language; the
    // given Russian text when the translation has none.
    QString windowText(const QString& section, const QString& key, const QString& russian) const;

    // The options dialog's language combo: its own items (languageItems()),
    // then one item per further language.
    void offerLanguages(QComboBox* combo) const;

    // The registered windows that still exist, in registration order.
    QList<QWidget*> windows() const;

    // refresh_sgs: writes the header rows of the report grids found in the
    // registered windows (language_grids.h), then runs every caption hook,
    // grids first, then charts, then report templates, each group in
    // registration order. A hook is dropped when its owner is destroyed.
    void addCaptionHook(Captions kind, QObject* owner, std::function<void()> hook);
    void refresh_sgs();

    // The built-in English translation (the content of english.lng).
    static const LngFile& builtInEnglish();
    static QString builtInEnglishText();
    // Our numbering of window texts: section -> key -> property number.
    static int windowPropertyNumber(const QString& section, const QString& key);

signals:
    void languageChanged(int index);
    // A status-log line (a failure to write english.lng, an unreadable
    // translation file). With nothing connected it goes to qWarning.
    void logLine(const QString& line) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Language();
    ~Language() override;

    struct Hook {
        Captions kind;
        QPointer<QObject> owner;
        std::function<void()> fn;
    };

    void log(const QString& line) const;
    // Qt's own catalogue for the language in use (qt_catalogue.h).
    void useQtCatalogue();
    void applyWindow(WindowTexts& w) const;
    std::shared_ptr<const LoadedLanguage> current() const;

    QList<std::shared_ptr<const LoadedLanguage>> translations_;  // index 1.. of the list
    int currentIndex_ = 0;
    bool qtCatalogueMissingSaid_ = false;
    std::vector<std::unique_ptr<WindowTexts>> windows_;
    QList<Hook> hooks_;
    bool watching_ = false;
};

}  // namespace corvane
