// Must not build: the device link knows nothing of the pages above it.
#include "pages/numeric.h"
