/*
 * Builds a modest form of two labelled text fields and closes it as accepted only when both texts
 * pass the whole-number check. The values are not converted or stored here: they stay as text in
 * the two fields.
 */
#include "analysis/windows/tfmaddpoint.h"

#include "shell/windows/dialog_buttons.h"
#include "shell/numtext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace corvane {

TfmAddPoint::TfmAddPoint(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddPoint"));
    setWindowTitle(QStringLiteral("Точка калибровки"));
    auto* layout = new QVBoxLayout(this);
    lbUE = new QLabel(QStringLiteral("Значение в у.е. датчика:"), this);
    lbUE->setObjectName(QStringLiteral("lbUE"));
    layout->addWidget(lbUE);
    edUE = new QLineEdit(this);
    edUE->setObjectName(QStringLiteral("edUE"));
    layout->addWidget(edUE);
    lbLitres = new QLabel(QStringLiteral("Значение в литрах:"), this);
    lbLitres->setObjectName(QStringLiteral("lbLitres"));
    layout->addWidget(lbLitres);
    edLitres = new QLineEdit(this);
    edLitres->setObjectName(QStringLiteral("edLitres"));
    layout->addWidget(edLitres);

    std::tie(TeButton1, TeButton2)
        = addDialogButtons(this, layout, "TeButton1", QStringLiteral("Применить"), "TeButton2", QStringLiteral("Отмена"));
    connect(TeButton1, &QPushButton::clicked, this, [this] { TeButton1Click(); });
    connect(TeButton2, &QPushButton::clicked, this, [this] { TeButton2Click(); });
}

// The text is parsed into 64 bits and then held to the 32-bit range, so 2147483647 passes while
// 2147483648 parses but is refused.
bool TfmAddPoint::isWholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 v = parseInt(text, &ok);
    return ok && v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

void TfmAddPoint::TeButton1Click()
{
    // If either field fails, nothing happens: the dialog stays open with both texts as typed,
    // ready to be corrected.
    if (isWholeNumber(edUE->text()) && isWholeNumber(edLitres->text()))
        accept();
}

void TfmAddPoint::TeButton2Click()
{
    reject();
}

}  // namespace corvane
