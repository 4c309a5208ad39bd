#include "analysis/windows/tfmprobeg2.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TfmProbeg2::TfmProbeg2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmProbeg2"));
    setWindowTitle(QStringLiteral("Перерасчет пробега по объектам"));
    auto* layout = new QVBoxLayout(this);
    pa = new QFrame(this);
    pa->setObjectName(QStringLiteral("pa"));
    layout->addWidget(pa);
    AdvGlowButton2 = new QPushButton(QStringLiteral("Пересчитать"), this);
    AdvGlowButton2->setObjectName(QStringLiteral("AdvGlowButton2"));
    layout->addWidget(AdvGlowButton2);
}

}  // namespace corvane
