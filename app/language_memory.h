#pragma once
// The interface language of the last run, kept in the data root
// ("language.txt": the translation file's name, empty for the built-in
// Russian). The setting that holds the language lives in the database,
// which is read only after the private server has started and the first
// lines have been logged; with this, those lines and the windows come in
// the language the user chose from the start. Every switch is written
// down; a file that names no known translation is ignored.
#include <QObject>
#include <QString>

namespace corvane {

class LanguageMemory : public QObject {
    Q_OBJECT
public:
    // Switches to the remembered language (when it is known) and follows
    // every later switch.
    LanguageMemory(QString dataRoot, QObject* parent = nullptr);

    static QString fileName() { return QStringLiteral("language.txt"); }

private:
    void remember(int index) const;

    QString path_;
};

}  // namespace corvane
