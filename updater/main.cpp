// The updater: started by the program from its data root with "beta" or
// with no argument; downloads the new version, ends the running program in
// order, installs the files and starts the new version. The data root is
// the folder of this executable.
#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include "updater/windows/tform1.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Обновление \"Tarvisk\""));
    const QString argument = app.arguments().value(1);
    QString dataRoot = QDir(QCoreApplication::applicationDirPath()).absolutePath();
    if (!dataRoot.endsWith(QLatin1Char('/')))
        dataRoot += QLatin1Char('/');

    corvane::updater::TForm1 form(dataRoot, argument);
    form.setOwnFile(QCoreApplication::applicationFilePath());
    form.Assistant().setPresenter([&form](const corvane::BalloonMessage& m) {
        const QMessageBox::Icon icon = m.kind == corvane::BalloonKind::Error ? QMessageBox::Critical
                                       : m.kind == corvane::BalloonKind::Warning ? QMessageBox::Warning
                                                                                 : QMessageBox::Information;
        QMessageBox box(icon, m.title, m.text, QMessageBox::Ok, &form);
        box.exec();
        return int(corvane::MessageBalloon::Ok);
    });
    form.show();
    return app.exec();
}
