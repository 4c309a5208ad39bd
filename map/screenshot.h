#pragma once
// The map screenshot: the current map picture as a JPEG file of quality 100.
#include <QImage>
#include <QString>

namespace corvane {

// Title and filter of the save dialog, and the folder it opens in.
QString screenshotDialogTitle();   // "Сохранить как..."
QString screenshotDialogFilter();  // the two JPEG filters
QString screenshotFolder(const QString& root);  // root + "pictures/"

// The chosen name with ".jpg" appended when it has no extension.
QString screenshotFileName(const QString& chosen);

// Writes the picture as JPEG (quality 100) to `file` (with ".jpg" appended
// when it has no extension), all or nothing. False with the reason in
// *error when the picture is empty or the file cannot be written.
bool saveScreenshot(const QImage& picture, const QString& file, QString* error = nullptr);

}  // namespace corvane
