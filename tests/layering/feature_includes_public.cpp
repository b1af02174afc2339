// One public header of each toolkit library, as a feature includes them.
#include "toolkit/host/drives.h"
#include "toolkit/picture/picture.h"
#include "toolkit/window/form.h"

int FeatureProbe() { return toolkit::Drives().Letters().empty() ? 0 : 1; }
