#include "geo/windows/tfmnameprofile.h"

namespace corvane {

TfmNameProfile::TfmNameProfile(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmNameProfile"));
    setWindowTitle(QStringLiteral("Имя профиля"));
}

}  // namespace corvane
