/*
 * Pairs COM's start and end on one thread; an apartment already initialised alike counts as
 * success.
 */
#include "com_apartment.h"

#include <objbase.h>

namespace orvane {

bool InitializeComApartment()
{
    return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

void ShutdownComApartment()
{
    CoUninitialize();
}

} // namespace orvane
