// A ribbon page wider than the window shows its buttons small; every button
// must then still be whole within the ribbon, and a small button must not
// be stretched to the widest one of its column.
#include "shell/windows/ribbon.h"
#include "shell/windows/ribbon_group.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

QToolButton* button(QGroupBox* g, const QString& caption)
{
    auto* b = new QToolButton(g);
    b->setObjectName(caption);
    b->setText(caption);
    b->setIcon(g->style()->standardIcon(QStyle::SP_DirIcon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumWidth(64);
    g->layout()->addWidget(b);
    return b;
}

// Groups as the satellite page has them: buttons, a group of pickers that
// cannot become smaller, and buttons with one long caption among short ones.
struct Page {
    Ribbon ribbon;
    QGroupBox* tail = nullptr;
    QToolButton* late = nullptr;
    Page()
    {
        QWidget* page = ribbon.addPage(QStringLiteral("Page"), QStringLiteral("pgTest"));
        QGroupBox* g = ribbon.addGroup(page, QStringLiteral("Main"), QStringLiteral("gMain"));
        for (int i = 0; i < 4; ++i)
            button(g, QStringLiteral("Button %1").arg(i));
        g = ribbon.addGroup(page, QStringLiteral("Pickers"), QStringLiteral("gPick"));
        auto* edit = new QLineEdit(g);
        edit->setMinimumWidth(420);
        g->layout()->addWidget(edit);
        tail = ribbon.addGroup(page, QStringLiteral("Tail"), QStringLiteral("gTail"));
        button(tail, QStringLiteral("A caption that is rather long indeed"));
        for (int i = 0; i < 4; ++i)
            button(tail, QStringLiteral("T%1").arg(i));
        late = button(tail, QStringLiteral("Shown later"));
        late->hide();
    }
};

void expectAllWhole(Ribbon& ribbon)
{
    for (QToolButton* b : ribbon.findChildren<QToolButton*>()) {
        if (!b->isVisibleTo(&ribbon) || b->parent() == &ribbon || !b->parentWidget()->inherits("QGroupBox"))
            continue;
        const QRect r(b->mapTo(&ribbon, QPoint(0, 0)), b->size());
        EXPECT_TRUE(ribbon.rect().contains(r)) << b->objectName().toStdString() << " at " << r.x() << ".."
                                               << r.right() << " of " << ribbon.width();
    }
}

TEST(RibbonFitTest, SmallButtonsKeepTheirOwnWidth)
{
    Page p;
    p.ribbon.resize(1100, Ribbon::kExpandedHeight);
    p.ribbon.show();
    settle();
    ASSERT_EQ(ribbonGroupMode(p.tail), RibbonGroupMode::Small);
    for (QToolButton* b : p.tail->findChildren<QToolButton*>()) {
        if (b->isVisible())
            EXPECT_LE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
    }
    expectAllWhole(p.ribbon);
}

TEST(RibbonFitTest, AButtonShownAfterTheFittingIsFittedToo)
{
    // The start-up shows some buttons (the message server's) only for some
    // data sources, after the ribbon has been fitted.
    Page p;
    p.ribbon.resize(1400, Ribbon::kExpandedHeight);
    p.ribbon.show();
    settle();
    ASSERT_EQ(ribbonGroupMode(p.tail), RibbonGroupMode::Large) << "the page fits as it is at first";
    expectAllWhole(p.ribbon);
    for (int i = 0; i < 4; ++i)
        button(p.tail, QStringLiteral("More %1").arg(i));
    p.late->show();
    settle();
    expectAllWhole(p.ribbon);
}

TEST(RibbonFitTest, WhereSmallIsNotEnoughGroupsFoldIntoADropDown)
{
    Page p;
    bool clicked = false;
    QToolButton* first = ribbonGroupButtons(p.tail).first();
    QObject::connect(first, &QToolButton::clicked, [&clicked] { clicked = true; });
    p.ribbon.resize(760, Ribbon::kExpandedHeight);
    p.ribbon.show();
    settle();
    ASSERT_EQ(ribbonGroupMode(p.tail), RibbonGroupMode::Folded);
    expectAllWhole(p.ribbon);
    QToolButton* drop = ribbonGroupDropButton(p.tail);
    ASSERT_NE(drop, nullptr);
    EXPECT_TRUE(drop->isVisible());
    EXPECT_FALSE(first->isVisible()) << "the folded group's buttons are in its drop-down";

    drop->click();
    settle();
    ASSERT_TRUE(first->isVisible()) << "the drop-down shows the group's buttons";
    EXPECT_FALSE(p.late->isVisible()) << "a button the program hid stays hidden";
    first->click();
    settle();
    EXPECT_TRUE(clicked);
    EXPECT_FALSE(first->window()->isVisible()) << "a click in the drop-down closes it";

    p.ribbon.resize(2400, Ribbon::kExpandedHeight);
    settle();
    ASSERT_EQ(ribbonGroupMode(p.tail), RibbonGroupMode::Large);
    EXPECT_EQ(first->parentWidget(), p.tail);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(p.late->isHidden());
    EXPECT_FALSE(drop->isVisible());
    expectAllWhole(p.ribbon);
}

TEST(RibbonFitTest, SmallButtonsKeepTheirTextsForTheLanguageSwitch)
{
    // The language switch replaces a text only where it finds the one it
    // put there; showing a button small must not rewrite it.
    Page p;
    QToolButton* b = button(p.tail, QStringLiteral("Сервер\nсообщений"));
    p.ribbon.resize(1100, Ribbon::kExpandedHeight);
    p.ribbon.show();
    settle();
    ASSERT_EQ(ribbonGroupMode(p.tail), RibbonGroupMode::Small);
    EXPECT_EQ(b->text(), QStringLiteral("Сервер\nсообщений"));
    // Shown small, the caption is on one line: no taller than one line.
    EXPECT_LT(b->height(), 2 * b->fontMetrics().height());
    b->setText(QStringLiteral("Message\nserver, longer"));
    settle();
    expectAllWhole(p.ribbon);
    p.ribbon.resize(2400, Ribbon::kExpandedHeight);
    settle();
    ASSERT_EQ(ribbonGroupMode(p.tail), RibbonGroupMode::Large);
    EXPECT_EQ(b->text(), QStringLiteral("Message\nserver, longer"));
    EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_GE(b->width(), 64);
}

TEST(RibbonFitTest, AButtonWithAStyleSheetShownSmallHasRoomForItsCaptionOnOneLine)
{
    // The lamps paint the alarm button with a style sheet, and a style sheet
    // sizes the button itself, from its caption as the button holds it (on
    // two lines): shown small, on one line, the caption was cut.
    Page p;
    const QString caption = QStringLiteral("Тревожные сообщения");
    QToolButton* b = button(p.tail, QStringLiteral("Тревожные\nсообщения"));
    b->setStyleSheet(QStringLiteral("QToolButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                    "stop:0 #ffffff, stop:1 #c0c0c0); }"));
    p.ribbon.resize(1100, Ribbon::kExpandedHeight);
    p.ribbon.show();
    settle();
    ASSERT_EQ(ribbonGroupMode(p.tail), RibbonGroupMode::Small);
    EXPECT_GE(b->width(), b->iconSize().width() + 4 + b->fontMetrics().horizontalAdvance(caption));
    EXPECT_LT(b->height(), 2 * b->fontMetrics().height()) << "no taller than one line";
    expectAllWhole(p.ribbon);
    // Shown large again, it takes back what it had.
    p.ribbon.resize(2400, Ribbon::kExpandedHeight);
    settle();
    ASSERT_EQ(ribbonGroupMode(p.tail), RibbonGroupMode::Large);
    EXPECT_EQ(b->minimumWidth(), 64);
    EXPECT_EQ(b->maximumHeight(), QWIDGETSIZE_MAX);
}

}  // namespace
}  // namespace corvane
