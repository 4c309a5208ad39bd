/*
 * Names the screenshot file and writes the map picture to it as JPEG. The saving function settles
 * the name through screenshotFileName itself, so callers can pass the chosen name as it is.
 */
#include "map/screenshot.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSaveFile>

namespace corvane {

QString screenshotDialogTitle() { return QStringLiteral("Сохранить как..."); }

QString screenshotDialogFilter()
{
    return QStringLiteral("JPEG Image File (*.jpg);;JPEG Image File (*.jpeg)");
}

QString screenshotFolder(const QString& root) { return root + QStringLiteral("pictures/"); }

QString screenshotFileName(const QString& chosen)
{
    // An empty name stays empty instead of becoming ".jpg", which lets saveScreenshot refuse it.
    if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    return chosen + QStringLiteral(".jpg");
}

bool saveScreenshot(const QImage& picture, const QString& file, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (picture.isNull())
        return fail(QStringLiteral("нет изображения карты"));
    const QString name = screenshotFileName(file);
    if (name.isEmpty())
        return fail(QStringLiteral("не указано имя файла"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoding goes to memory first, so a failure here leaves the target file untouched.
    if (!picture.save(&buffer, "JPG", 100))
        return fail(QStringLiteral("не удалось закодировать JPEG"));
    QSaveFile out(name);
    // Without a successful commit QSaveFile drops its temporary file and an earlier screenshot
    // stays.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return fail(out.errorString());
    return true;
}

}  // namespace corvane
