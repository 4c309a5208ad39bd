#include "geo/windows/tfmwebcam.h"

namespace corvane {

TfmWebCam::TfmWebCam(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmWebCam"));
    setWindowTitle(QStringLiteral("WEB-камера"));
}

}  // namespace corvane
