#include "geo/windows/tfmnameprofile.h"

namespace corvane {

TfmNameProfile::TfmNameProfile(QWidget* parent)
    : NameDialog("fmNameProfile", QStringLiteral("Имя профиля"), QStringLiteral("Введите име профиля:"), parent)
{
}

}  // namespace corvane
