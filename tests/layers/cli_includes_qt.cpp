// Must not build: limerctl's profiles, operations and station are plain C++.
#include <QString>
