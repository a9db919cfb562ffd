#pragma once

namespace orvane {

// Initialises COM for the calling thread as a single-threaded apartment; false when it could not.
bool InitializeComApartment();

// Ends what InitializeComApartment began on this thread.
void ShutdownComApartment();

} // namespace orvane
