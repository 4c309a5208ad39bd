#include "geo/windows/tfmimportkml.h"

namespace corvane {

TfmImportKml::TfmImportKml(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmImportKml"));
    setWindowTitle(QStringLiteral("Импорт закладок из KML-файла (Google Earth)"));
}

}  // namespace corvane
