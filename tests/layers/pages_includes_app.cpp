// Must not build: the page logic knows nothing of the window.
#include "app/main_window.h"
