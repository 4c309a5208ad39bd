/*
 * Puts a SettlementBrowser into a window that stays on top, and runs the browser's search again
 * from the first match at each edit of its search text.
 */
#include "geo/windows/tfmsearchds.h"

#include "geo/windows/settlement_browser.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace corvane {

TfmSearchDS::TfmSearchDS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSearchDS"));
    setWindowTitle(QStringLiteral("Населенные пункты"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(360, 520);
    auto* column = new QVBoxLayout(this);
    browser = new SettlementBrowser(this);
    column->addWidget(browser);
    connect(browser->edSearch, &QLineEdit::textChanged, this, [this] { browser->searchFirst(); });
}

}  // namespace corvane
