#include "geo/windows/tfmimportcards.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace corvane {

TfmImportCards::TfmImportCards(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmImportCards"));
    setWindowTitle(QStringLiteral("Импорт векторных карт"));
    auto* layout = new QVBoxLayout(this);
    lbOld = new QTreeWidget(this);
    lbOld->setObjectName(QStringLiteral("lbOld"));
    lbOld->setRootIsDecorated(false);
    lbOld->setHeaderLabels({QStringLiteral("Файл"), QStringLiteral("Размер")});
    layout->addWidget(lbOld);
}

}  // namespace corvane
