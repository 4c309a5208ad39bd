// Creates every window of the program (offscreen) and prints the captions
// the language manager captures from each: window, key and Russian text,
// tab-separated, one per line, UTF-8. Built and run by tools/lng-windows.
#include "app/startup.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/language_windows.h"
#include "shell/lng_file.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QTemporaryDir home;
    corvane::setAppDir(home.path());
    corvane::App app;
    corvane::createAllWindows(app, {});
    QString out;
    for (QObject* o : app.windows()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            continue;
        const corvane::WindowTexts texts(w);
        for (const auto& [key, text] : texts.texts())
            out += texts.section() + u'\t' + key + u'\t' + corvane::LngFile::escape(text) + u'\n';
    }
    fputs(out.toUtf8().constData(), stdout);
    fflush(stdout);
    _exit(0);  // the windows are not torn down: only their texts were wanted
}
