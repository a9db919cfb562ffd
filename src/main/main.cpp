#include "main.h"

#include "app_entry.h"
#include "core/memory_reuse.h"
#include "main/startup/startup.h"

#include <QWidget>

namespace orvane {

QWidget *main(const AppStart &start)
{
    keepFreedMemory();
    // Of the arguments only "--master" is read (it opens the master sign-in); the start-up wiring builds
    // the stores, the client, the holders and the root view.
    return startApp(start);
}

} // namespace orvane
