// Must not build: limerctl's operations know nothing of the window.
#include "app/main_window.h"
