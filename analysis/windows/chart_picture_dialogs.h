#pragma once
// The dialogs behind a chart window's picture buttons: the save dialog
// "Сохранение диаграммы в файл" (.bmp or .png) and the print dialog, the
// picture then drawn landscape, as large as the page holds it.
class QImage;
class QString;

namespace corvane {

// The file chosen; empty when cancelled.
QString askChartPictureFile();
// Prints the picture unless the print dialog is cancelled.
void printChartPicture(const QImage& picture);

}  // namespace corvane
