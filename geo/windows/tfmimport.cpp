/*
 * Asks how an import should treat groups and primitives that already exist, through two sets of
 * radio buttons. Each button carries its mode number in the Tag property, and a click copies that
 * number into groupMode_ or primitiveMode_ at once, not at OK. After Cancel the modes therefore
 * still hold the last clicks until reset is called.
 */
#include "geo/windows/tfmimport.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace corvane {

TfmImport::TfmImport(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmImport"));
    setWindowTitle(QStringLiteral("Режим импорта карт"));
    auto* layout = new QVBoxLayout(this);
    // Needs the box to have its layout already, hence setLayout before the first call. The box as
    // parent also keeps the two sets apart, since Qt makes radio buttons exclusive among siblings.
    const auto radio = [this](QWidget* box, const char* name, const QString& caption, int tag) {
        auto* r = new QRadioButton(caption, box);
        r->setObjectName(QString::fromLatin1(name));
        r->setProperty("Tag", tag);
        box->layout()->addWidget(r);
        return r;
    };
    auto* groups = new QGroupBox(QStringLiteral("Режим импорта групп:"), this);
    groups->setObjectName(QStringLiteral("gbGroups"));
    groups->setLayout(new QVBoxLayout);
    rbGr1 = radio(groups, "rbGr1", QStringLiteral("Замещать существующую группу"), 1);
    rbGr2 = radio(groups, "rbGr2", QStringLiteral("Добавлять данные в существующую группу"), 2);
    rbGr3 = radio(groups, "rbGr3", QStringLiteral("Задавать новое имя для существующей группы"), 3);
    layout->addWidget(groups);
    auto* prims = new QGroupBox(QStringLiteral("Режим импорта примитивов в группу:"), this);
    prims->setObjectName(QStringLiteral("gbPrimitives"));
    prims->setLayout(new QVBoxLayout);
    rbPr1 = radio(prims, "rbPr1", QStringLiteral("Замещать существующие примитивы в группе"), 1);
    rbPr2 = radio(prims, "rbPr2", QStringLiteral("Задавать новое имя для существующего примитива в группе"), 2);
    layout->addWidget(prims);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (QRadioButton* r : {rbGr1, rbGr2, rbGr3})
        connect(r, &QRadioButton::clicked, this, [this, r] { groupClicked(r->property("Tag").toInt()); });
    for (QRadioButton* r : {rbPr1, rbPr2})
        connect(r, &QRadioButton::clicked, this, [this, r] { primitiveMode_ = r->property("Tag").toInt(); });
    reset();
}

void TfmImport::groupClicked(int tag)
{
    groupMode_ = tag;
    // Replacing the whole group leaves no primitives to clash with, so their choice is greyed out;
    // primitiveMode_ keeps its last value.
    rbPr1->setEnabled(tag != 1);
    rbPr2->setEnabled(tag != 1);
}

void TfmImport::reset()
{
    // setChecked does not emit clicked, so the handlers do not run and the modes are set by hand.
    // The same goes for enabling: after mode 1 the primitive buttons would otherwise stay grey.
    rbGr2->setChecked(true);
    rbPr2->setChecked(true);
    groupMode_ = 2;
    primitiveMode_ = 2;
    rbPr1->setEnabled(true);
    rbPr2->setEnabled(true);
}

}  // namespace corvane
