/*
 * Translates between a setting's QVariant and the widget or action that shows it. Writing and
 * reading both switch on the control's kind and then probe the object's real class with
 * qobject_cast, so a mismatched pair falls through without effect or gives an invalid QVariant.
 * Colours, image numbers and menu check images are kept as dynamic properties on the object, and
 * reading takes them from there and not from what is drawn. The property names must therefore stay
 * the same on both sides.
 */
#include "shell/windows/control_values.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTimeEdit>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// The three classes have no common base that offers setChecked(), so each is tried in turn.
void writeChecked(QObject& o, bool on)
{
    if (auto* b = qobject_cast<QAbstractButton*>(&o))
        b->setChecked(on);
    else if (auto* g = qobject_cast<QGroupBox*>(&o))
        g->setChecked(on);
    else if (auto* a = qobject_cast<QAction*>(&o))
        a->setChecked(on);
}

// The swatch shows the stored 0x00BBGGRR colour.
void writeColour(QObject& o, const QVariant& value)
{
    // Stored for every object type, since the drawn pixmap cannot give the number back; only a
    // label gets a swatch as well.
    o.setProperty("colour", value);
    if (auto* l = qobject_cast<QLabel*>(&o)) {
        const qint64 bgr = value.toLongLong();
        // At least 8 by 8 pixels, so that a label with no size yet still gets a visible swatch.
        QPixmap swatch(std::max(8, l->width()), std::max(8, l->height()));
        // Red is in the low byte: 0x00FF8000 gives red 0, green 128, blue 255.
        swatch.fill(QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)));
        l->setPixmap(swatch);
    }
}

QVariant readChecked(const QObject& o)
{
    if (auto* b = qobject_cast<const QAbstractButton*>(&o))
        return b->isChecked();
    if (auto* g = qobject_cast<const QGroupBox*>(&o))
        return g->isChecked();
    if (auto* a = qobject_cast<const QAction*>(&o))
        return a->isChecked();
    return QVariant();
}

}  // namespace

void writeControlValue(QObject& o, ControlKind kind, const QVariant& value)
{
    // Holds back the control's own signals until the function returns, so slots connected to them
    // do not run during the write.
    const QSignalBlocker block(&o);
    switch (kind) {
    case ControlKind::Check:
    case ControlKind::Down:
    case ControlKind::Radio:
        writeChecked(o, value.toBool());
        return;
    case ControlKind::Text:
        if (auto* e = qobject_cast<QLineEdit*>(&o))
            e->setText(value.toString());
        else if (auto* c = qobject_cast<QComboBox*>(&o))
            c->setEditText(value.toString());
        return;
    case ControlKind::Number:
        if (auto* s = qobject_cast<QSpinBox*>(&o))
            s->setValue(value.toInt());
        else if (auto* d = qobject_cast<QDoubleSpinBox*>(&o))
            d->setValue(value.toDouble());
        return;
    case ControlKind::Index:
        if (auto* c = qobject_cast<QComboBox*>(&o)) {
            const int i = value.toInt();
            // An index of -1 is skipped too, so a write never clears the combo's selection.
            if (i >= 0 && i < c->count())
                c->setCurrentIndex(i);
        }
        return;
    case ControlKind::Colour:
        writeColour(o, value);
        return;
    case ControlKind::Time:
        if (auto* t = qobject_cast<QTimeEdit*>(&o)) {
            // Drops the whole days: 45000.75 leaves 0.75, which is 64800000 ms or 18:00. With
            // floor a negative value also ends up between 0 and 1.
            const double f = value.toDouble() - std::floor(value.toDouble());
            // A fraction just below 1 can round up to the full 86400000 ms; the remainder turns
            // that into midnight.
            t->setTime(QTime(0, 0).addMSecs(int(std::llround(f * 86400000.0)) % 86400000));
        }
        return;
    case ControlKind::ImageIndex:
        o.setProperty("imageIndex", value);
        return;
    case ControlKind::MenuCheck:
        o.setProperty("checkImage", value.toBool() ? 85 : -1);
        if (auto* a = qobject_cast<QAction*>(&o))
            a->setIcon(value.toBool() ? QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton)
                                      : QIcon());
        return;
    }
}

QVariant readControlValue(const QObject& o, ControlKind kind)
{
    switch (kind) {
    case ControlKind::Check:
    case ControlKind::Down:
    case ControlKind::Radio:
        return readChecked(o);
    case ControlKind::Text:
        if (auto* e = qobject_cast<const QLineEdit*>(&o))
            return e->text();
        if (auto* c = qobject_cast<const QComboBox*>(&o))
            return c->currentText();
        return QVariant();
    case ControlKind::Number: {
        const auto* spin = qobject_cast<const QSpinBox*>(&o);
        return spin ? QVariant(spin->value()) : QVariant();
    }
    case ControlKind::Index: {
        const auto* combo = qobject_cast<const QComboBox*>(&o);
        // A combo with nothing selected reads as -1, which is a valid QVariant.
        return combo ? QVariant(combo->currentIndex()) : QVariant();
    }
    case ControlKind::Colour:
        return o.property("colour");
    case ControlKind::Time:
        return QVariant();
    case ControlKind::ImageIndex:
        return o.property("imageIndex");
    case ControlKind::MenuCheck: {
        const QVariant v = o.property("checkImage");
        // Before the first write the property does not exist, and the result is invalid instead of
        // false.
        return v.isValid() ? QVariant(v.toInt() == 85) : QVariant();
    }
    }
    return QVariant();
}

}  // namespace corvane
