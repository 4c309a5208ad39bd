// A control's value by its kind, as the window state stores and restores
// it: each kind on the control types that hold it, a write that runs no
// handler, and the values a control of another type leaves alone.
#include "shell/windows/control_values.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace corvane {
namespace CORVANE_TU {

// One row of the table below: a control is made, the value is written to it, and reading the same
// kind must give readBack. An invalid readBack means that the read has to report no value.
struct RoundTrip {
    const char* name;
    // Returns a new control without a parent; the loop takes ownership of it.
    std::function<QObject*()> make;
    ControlKind kind;
    QVariant value;
    QVariant readBack;
};

TEST(ControlValues, EachKindIsWrittenAndReadBackOnItsControls)
{
    // A tool button is not checkable at first and would ignore being checked, so the written true
    // would be lost.
    auto checkable = [](QAbstractButton* b) {
        b->setCheckable(true);
        return b;
    };
    auto group = [] {
        auto* g = new QGroupBox;
        g->setCheckable(true);
        // Making a group box checkable also checks it. It is cleared here so that a write of true
        // is a real change.
        g->setChecked(false);
        return g;
    };
    auto action = [] {
        auto* a = new QAction;
        a->setCheckable(true);
        return a;
    };
    // The editable form is used for the text and the plain one for the index, where 2 is the last
    // of the three items.
    auto combo = [](bool editable) {
        auto* c = new QComboBox;
        c->setEditable(editable);
        c->addItems({"zero", "one", "two"});
        return c;
    };
    auto spin = [] {
        auto* s = new QSpinBox;
        // A spin box ranges from 0 to 99 by default and would cut 4321 down to 99.
        s->setRange(-100, 100000);
        return s;
    };
    // One control type can serve several kinds: a tool button holds a pressed state or an image
    // number, and an action holds a check or a menu tick.
    const RoundTrip cases[] = {
        {"check box", [] { return new QCheckBox; }, ControlKind::Check, true, true},
        {"tool button down", [=] { return checkable(new QToolButton); }, ControlKind::Down, true, true},
        {"radio", [] { return new QRadioButton; }, ControlKind::Radio, true, true},
        {"group box", group, ControlKind::Check, true, true},
        {"action", action, ControlKind::Check, true, true},
        {"edit", [] { return new QLineEdit; }, ControlKind::Text, QStringLiteral("Москва"),
         QStringLiteral("Москва")},
        {"editable combo", [=] { return combo(true); }, ControlKind::Text, QStringLiteral("typed"),
         QStringLiteral("typed")},
        {"spin", spin, ControlKind::Number, 4321, 4321},
        {"combo index", [=] { return combo(false); }, ControlKind::Index, 2, 2},
        {"colour swatch", [] { return new QLabel; }, ControlKind::Colour, qint64(0x00336699),
         qint64(0x00336699)},
        {"image number", [] { return new QToolButton; }, ControlKind::ImageIndex, 17, 17},
        {"menu tick", [] { return new QAction; }, ControlKind::MenuCheck, true, true},
        {"menu no tick", [] { return new QAction; }, ControlKind::MenuCheck, false, false},
        // A time is set, never read back.
        {"time", [] { return new QTimeEdit; }, ControlKind::Time, 0.75, QVariant()},
    };
    for (const RoundTrip& c : cases) {
        std::unique_ptr<QObject> o(c.make());
        writeControlValue(*o, c.kind, c.value);
        const QVariant got = readControlValue(*o, c.kind);
        // Validity is compared apart from the text, because an invalid value and an empty string
        // both turn into an empty text.
        EXPECT_EQ(got.isValid(), c.readBack.isValid()) << c.name;
        if (c.readBack.isValid()) {
            // Compared as text, so the value read may have another numeric type than the one
            // written.
            EXPECT_EQ(got.toString(), c.readBack.toString()) << c.name;
        }
    }
}

TEST(ControlValues, WhatTheWriteShows)
{
    QTimeEdit time;
    // The 41000 whole days are dropped, and 0.75 of a day is 18 hours.
    writeControlValue(time, ControlKind::Time, 41000.75);
    EXPECT_EQ(time.time(), QTime(18, 0)) << "the fraction of the day count";
    // A quarter of a millisecond before noon. Cutting off the fraction would show 11:59:59.999.
    writeControlValue(time, ControlKind::Time, 0.5 - 1.0 / 86400000 / 4);
    EXPECT_EQ(time.time(), QTime(12, 0)) << "rounded to the millisecond";

    // The stored colour is 0x00BBGGRR.
    QLabel swatch;
    // The label is given its size before the write, large enough to contain the point (5, 5)
    // checked below.
    swatch.resize(20, 10);
    writeControlValue(swatch, ControlKind::Colour, qint64(0x00336699));
    const QImage shown = swatch.pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    // The lowest byte is red: 0x00336699 splits into red 99, green 66 and blue 33. Reading it as
    // 0x00RRGGBB would swap red and blue.
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(0x99, 0x66, 0x33));

    QDoubleSpinBox fraction;
    writeControlValue(fraction, ControlKind::Number, 2.5);
    EXPECT_EQ(fraction.value(), 2.5);
    // This kind works in one direction on a fractional spin box: the write is applied, the read
    // gives no value.
    EXPECT_FALSE(readControlValue(fraction, ControlKind::Number).isValid())
        << "only whole spin values are read";

    QAction item;
    writeControlValue(item, ControlKind::MenuCheck, true);
    // The tick is shown through the action's icon, and unticking takes the icon away again.
    EXPECT_FALSE(item.icon().isNull());
    writeControlValue(item, ControlKind::MenuCheck, false);
    EXPECT_TRUE(item.icon().isNull());
    // An action that was unticked reads as a valid false, as the table above checks, so it can be
    // told from one that was never written.
    EXPECT_FALSE(readControlValue(QAction(), ControlKind::MenuCheck).isValid())
        << "never written: no value";
}

TEST(ControlValues, AWriteRunsNoHandler)
{
    QCheckBox box;
    QComboBox combo;
    // Filled before the handlers are connected, because the first item moves the index from -1 to
    // 0 and would be counted. The later write of 1 is then a real change.
    combo.addItems({"a", "b"});
    QLineEdit edit;
    int handled = 0;
    QObject::connect(&box, &QCheckBox::toggled, [&] { ++handled; });
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&] { ++handled; });
    QObject::connect(&edit, &QLineEdit::textChanged, [&] { ++handled; });
    writeControlValue(box, ControlKind::Check, true);
    writeControlValue(combo, ControlKind::Index, 1);
    writeControlValue(edit, ControlKind::Text, QStringLiteral("x"));
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(edit.text(), "x");
    // The three checks above prove that each write changed its control, so the zero means that the
    // signals were held back and not that nothing happened.
    EXPECT_EQ(handled, 0);
    EXPECT_FALSE(box.signalsBlocked()) << "the signals come back after the write";
}

TEST(ControlValues, AValueTheControlCannotHoldLeavesItAlone)
{
    QComboBox combo;
    combo.addItems({"a", "b"});
    // Starts on the second item, so a fall back to the first item or to no selection would be
    // noticed.
    combo.setCurrentIndex(1);
    // -1 would clear the selection, and 2 is the first index past the two items.
    for (int index : {-1, 2, 99}) {
        writeControlValue(combo, ControlKind::Index, index);
        EXPECT_EQ(combo.currentIndex(), 1) << index;
    }
    // A kind the control's type does not hold: nothing written, nothing read.
    QLineEdit edit;
    edit.setText("kept");
    writeControlValue(edit, ControlKind::Check, true);
    // A write that ignored the control's type could leave "5" in the edit.
    writeControlValue(edit, ControlKind::Number, 5);
    EXPECT_EQ(edit.text(), "kept");
    EXPECT_FALSE(readControlValue(edit, ControlKind::Check).isValid());
    EXPECT_FALSE(readControlValue(edit, ControlKind::Index).isValid());
    QCheckBox box;
    EXPECT_FALSE(readControlValue(box, ControlKind::Text).isValid());
}

}  // namespace CORVANE_TU
}  // namespace corvane
