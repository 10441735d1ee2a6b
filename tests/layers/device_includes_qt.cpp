// Must not build: the device link is plain C++.
#include <QString>
