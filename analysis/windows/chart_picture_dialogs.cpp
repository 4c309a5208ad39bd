/*
 * Asks for the file a chart picture is saved to, and prints such a picture through Qt's print
 * dialog.
 */
#include "analysis/windows/chart_picture_dialogs.h"

#include "shell/windows/save_file_dialog.h"

#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace corvane {

QString askChartPictureFile()
{
    return askSaveFileName(nullptr, QStringLiteral("Сохранение диаграммы в файл"),
                           {QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("PNG (*.png)")}, QStringLiteral("bmp"));
}

void printChartPicture(const QImage& picture)
{
    QPrinter printer;
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter p(&printer);
    const QRect page = p.viewport();
    // Keeps the picture's proportions: 900 x 500 on a page of 1000 x 700 becomes 1000 x 555.
    const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
    p.setViewport(page.x(), page.y(), size.width(), size.height());
    // With the window in picture pixels, drawing at 0, 0 fills the viewport just set.
    p.setWindow(picture.rect());
    p.drawImage(0, 0, picture);
}

}  // namespace corvane
