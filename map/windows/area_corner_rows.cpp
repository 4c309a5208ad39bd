/*
 * Builds the form rows for two map corners and hands back the edits and buttons, so that the
 * calling page can read and wire them; the labels are created but not returned. Rows are appended
 * in display order, corner 1 before corner 2.
 */
#include "map/windows/area_corner_rows.h"

#include "map/windows/named_widget.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace corvane {

AreaCornerRows addAreaCornerRows(QWidget* parent, QFormLayout* form, const AreaCornerNames& n,
                                 bool buttonHints)
{
    AreaCornerRows r;
    r.lat1 = named<QLineEdit>(parent, n.lat1);
    r.lon1 = named<QLineEdit>(parent, n.lon1);
    r.lat2 = named<QLineEdit>(parent, n.lat2);
    r.lon2 = named<QLineEdit>(parent, n.lon2);
    // Both buttons are made here so that one hint rule covers them; without buttonHints no tool
    // tip is set.
    const auto take = [&](const char* name, const QString& caption) {
        auto* b = named<QPushButton>(parent, name, caption);
        if (buttonHints)
            b->setToolTip(caption);
        return b;
    };
    form->addRow(named<QLabel>(parent, n.lbLat1, QStringLiteral("Широта 1")), r.lat1);
    form->addRow(named<QLabel>(parent, n.lbLon1, QStringLiteral("Долгота 1")), r.lon1);
    r.take1 = take(n.take1, QStringLiteral("Принять точку 1"));
    form->addRow(r.take1);
    form->addRow(named<QLabel>(parent, n.lbLat2, QStringLiteral("Широта 2")), r.lat2);
    form->addRow(named<QLabel>(parent, n.lbLon2, QStringLiteral("Долгота 2")), r.lon2);
    r.take2 = take(n.take2, QStringLiteral("Принять точку 2"));
    form->addRow(r.take2);
    return r;
}

}  // namespace corvane
