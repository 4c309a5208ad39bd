#include "shell/windows/tfmabout.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

TfmAbout::TfmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(QStringLiteral("О программе..."));
    auto* layout = new QVBoxLayout(this);
    Label7 = new QLabel(this);
    Label7->setObjectName(QStringLiteral("Label7"));
    layout->addWidget(Label7);
}

}  // namespace corvane
