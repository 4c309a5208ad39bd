/*
 * Shows a picture in a scroll area that starts hidden and covers the map area's grid; showPicture
 * fits the label to a new picture, and updatePicture then replaces the pixels without resizing the
 * label.
 */
#include "map/windows/area_load_preview.h"

#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace corvane {

AreaLoadPreview::AreaLoadPreview(QWidget* mapArea) : QScrollArea(mapArea), imLoad_(new QLabel)
{
    setObjectName(QStringLiteral("sbLoad"));
    imLoad_->setObjectName(QStringLiteral("imLoad"));
    imLoad_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidget(imLoad_);
    hide();
    if (mapArea)
        if (auto* grid = qobject_cast<QGridLayout*>(mapArea->layout()))
            grid->addWidget(this, 0, 0, 2, 2);
}

void AreaLoadPreview::showPicture(const QImage& picture)
{
    imLoad_->setPixmap(QPixmap::fromImage(picture));
    // A scroll area does not resize its widget by default, so the label must take the picture's
    // size for scrolling to work.
    imLoad_->adjustSize();
}

void AreaLoadPreview::updatePicture(const QImage& picture)
{
    if (!picture.isNull())
        imLoad_->setPixmap(QPixmap::fromImage(picture));
}

void AreaLoadPreview::clearPicture()
{
    imLoad_->clear();
}

}  // namespace corvane
