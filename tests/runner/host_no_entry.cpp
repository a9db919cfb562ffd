// A library that loads but does not export the application's entry point.
#include <QtGlobal>

extern "C" Q_DECL_EXPORT int orvane_unrelated_function()
{
    return 1;
}
