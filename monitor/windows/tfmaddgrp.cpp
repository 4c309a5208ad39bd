#include "monitor/windows/tfmaddgrp.h"

namespace corvane {

TfmAddGrp::TfmAddGrp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAddGrp"));
    setWindowTitle(QStringLiteral("Имя группы"));
}

}  // namespace corvane
