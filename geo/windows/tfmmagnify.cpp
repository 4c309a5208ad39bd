#include "geo/windows/tfmmagnify.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace corvane {

TfmMagnify::TfmMagnify(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmMagnify"));
    setWindowTitle(QStringLiteral("Фото"));
    auto* layout = new QVBoxLayout(this);
    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setScaledContents(true);
    layout->addWidget(Image);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    layout->addWidget(Memo);
}

}  // namespace corvane
