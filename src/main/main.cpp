#include "main.h"

#include "app_entry.h"

#include <QWidget>

namespace orvane {

QWidget *main(const AppStart &)
{
    // The arguments are not used. The start-up wiring of the stores, the client and the root view builds on
    // this root; until then it is an empty page.
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("orvaneRoot"));
    root->setAutoFillBackground(true);
    return root;
}

} // namespace orvane
