// The application style keeps each standard icon once made: asked again it
// hands out the same icon, with the base style's pictures.
#include "shell/cached_icons_style.h"

#include <QApplication>
#include <QImage>
#include <QStyleFactory>
#include <QStyleOption>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

QImage picture(const QIcon& icon, int size)
{
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(CachedIconsStyle, AnIconIsMadeOnceAndLooksAsTheBaseStyleMakesIt)
{
    CachedIconsStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Fusion")));
    for (QStyle::StandardPixmap sp : {QStyle::SP_DirIcon, QStyle::SP_DialogSaveButton, QStyle::SP_ArrowRight,
                                      QStyle::SP_MessageBoxWarning}) {
        const QIcon first = style.standardIcon(sp);
        const QIcon again = style.standardIcon(sp);
        ASSERT_FALSE(first.isNull()) << int(sp);
        EXPECT_EQ(first.cacheKey(), again.cacheKey()) << int(sp);
        for (int size : {16, 32})
            EXPECT_EQ(picture(first, size), picture(base->standardIcon(sp), size)) << int(sp) << " " << size;
    }
    EXPECT_NE(style.standardIcon(QStyle::SP_DirIcon).cacheKey(),
              style.standardIcon(QStyle::SP_FileIcon).cacheKey());
    // An icon asked for with an option is made for it each time.
    QStyleOption option;
    option.direction = Qt::RightToLeft;
    EXPECT_NE(style.standardIcon(QStyle::SP_ArrowBack, &option).cacheKey(),
              style.standardIcon(QStyle::SP_ArrowBack, &option).cacheKey());
}

}  // namespace
}  // namespace corvane
