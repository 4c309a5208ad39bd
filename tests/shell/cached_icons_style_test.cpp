// The application style keeps each standard icon once made: asked again it
// hands out the same icon, with the base style's pictures, decoded when the
// icon is first drawn.
#include "shell/cached_icons_style.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Both sides of each comparison pass through this one format, because QImage equality also
// compares the pixel format and could otherwise fail on equal pictures.
QImage picture(const QIcon& icon, int size)
{
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(CachedIconsStyle, AnIconIsMadeOnceAndLooksAsTheBaseStyleMakesIt)
{
    // The cached style wraps one Fusion instance, and a second, independent one supplies the
    // reference pictures, so the comparison does not go through the kept icons.
    CachedIconsStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("Fusion")));
    for (QStyle::StandardPixmap sp : {QStyle::SP_DirIcon, QStyle::SP_DialogSaveButton, QStyle::SP_ArrowRight,
                                      QStyle::SP_MessageBoxWarning}) {
        const QIcon first = style.standardIcon(sp);
        const QIcon again = style.standardIcon(sp);
        ASSERT_FALSE(first.isNull()) << int(sp);
        // Copies of one QIcon share a cache key, while a newly built icon gets a new one. Equal
        // keys therefore show that the second call returned the kept icon, which equal pictures
        // alone would not prove.
        EXPECT_EQ(first.cacheKey(), again.cacheKey()) << int(sp);
        for (int size : {16, 32})
            EXPECT_EQ(picture(first, size), picture(base->standardIcon(sp), size)) << int(sp) << " " << size;
    }
    // Two different standard pictures must not end up under one kept entry.
    EXPECT_NE(style.standardIcon(QStyle::SP_DirIcon).cacheKey(),
              style.standardIcon(QStyle::SP_FileIcon).cacheKey());
    // An icon asked for with an option is made for it each time.
    QStyleOption option;
    // The option carries the layout direction, which can change the picture of an arrow, so an
    // icon kept for one option could be wrong for the next.
    option.direction = Qt::RightToLeft;
    EXPECT_NE(style.standardIcon(QStyle::SP_ArrowBack, &option).cacheKey(),
              style.standardIcon(QStyle::SP_ArrowBack, &option).cacheKey());
}

// Fusion, counting the standard icons it makes.
class CountingFusion : public QProxyStyle {
public:
    CountingFusion() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    QIcon standardIcon(StandardPixmap sp, const QStyleOption* option, const QWidget* widget) const override
    {
        ++made;
        return QProxyStyle::standardIcon(sp, option, widget);
    }
    // Mutable because the overridden standardIcon is const and still has to count its calls.
    mutable int made = 0;
};

TEST(CachedIconsStyle, AnIconsPicturesAreMadeOnceWhenItIsFirstDrawn)
{
    // The plain pointer stays here so the counter can be read after the style has been given the
    // object; it is read only while the style is in scope.
    auto* base = new CountingFusion;
    CachedIconsStyle style(base);
    const QIcon asked = style.standardIcon(QStyle::SP_DirIcon);
    // Copied before anything is drawn, so the later checks show that a copy made this early still
    // shares the pictures.
    const QIcon copy = asked;
    EXPECT_FALSE(asked.isNull());
    EXPECT_EQ(base->made, 0) << "nothing is decoded until the icon is used";

    std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    const QIcon reference = plain->standardIcon(QStyle::SP_DirIcon);
    // The first real use goes through the copy: finding a size needs the pictures, so the base
    // style is asked here and the count goes from 0 to 1.
    EXPECT_EQ(copy.actualSize(QSize(64, 64)), reference.actualSize(QSize(64, 64)));
    EXPECT_EQ(base->made, 1);
    EXPECT_EQ(asked.availableSizes(), reference.availableSizes());
    QImage drawn(32, 32, QImage::Format_ARGB32);
    // A new QImage has undefined pixels. Without the fill, the places the icon leaves untouched
    // could differ between the two images.
    drawn.fill(Qt::transparent);
    QImage expected = drawn;
    {
        // Both painters end with this block, before the images are compared.
        QPainter p(&drawn);
        // Asked from the style again instead of using an icon at hand, so a third holder also has
        // to draw from the shared pictures.
        style.standardIcon(QStyle::SP_DirIcon).paint(&p, drawn.rect());
        QPainter q(&expected);
        reference.paint(&q, expected.rect());
    }
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(picture(asked, 16), picture(reference, 16));
    EXPECT_EQ(base->made, 1) << "every copy shares the pictures made once";
}

TEST(CachedIconsStyle, AChangedCopyLeavesTheKeptIconAlone)
{
    CachedIconsStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
    std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    // Changed before and after the kept icon was first drawn.
    for (const bool drawnFirst : {false, true}) {
        // Each round takes a picture of its own, as the style lives through both rounds and a
        // picture drawn in one would no longer count as undrawn in the other.
        const QStyle::StandardPixmap sp = drawnFirst ? QStyle::SP_FileIcon : QStyle::SP_ArrowRight;
        if (drawnFirst)
            picture(style.standardIcon(sp), 16);
        // This icon shares its data with the kept one, so adding a pixmap must first give it data
        // of its own.
        QIcon changed = style.standardIcon(sp);
        QPixmap red(16, 16);
        red.fill(Qt::red);
        changed.addPixmap(red, QIcon::Selected);
        EXPECT_EQ(changed.pixmap(QSize(16, 16), QIcon::Selected).toImage().pixelColor(8, 8), QColor(Qt::red))
            << drawnFirst;
        const QIcon kept = style.standardIcon(sp);
        EXPECT_NE(changed.cacheKey(), kept.cacheKey()) << drawnFirst;
        // Read in the Selected mode, the one given the red pixmap; a change that leaked into the
        // kept icon would show here as red.
        EXPECT_EQ(kept.pixmap(QSize(16, 16), QIcon::Selected).toImage().convertToFormat(QImage::Format_ARGB32),
                  plain->standardIcon(sp).pixmap(QSize(16, 16), QIcon::Selected).toImage().convertToFormat(
                      QImage::Format_ARGB32))
            << drawnFirst;
    }
}

}  // namespace
}  // namespace corvane
