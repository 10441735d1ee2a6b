// Must not build: the page logic knows no widgets and no Qt.
#include <QString>
