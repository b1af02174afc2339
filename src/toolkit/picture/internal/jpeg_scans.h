#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// The scans of a progressive JPEG that a reduced decode needs. At 1/8 libjpeg computes a block
// decoded 1 x 1 from its DC coefficient alone, so the AC scans of such a component change
// nothing in the picture, yet they are most of the file and of its decode time.

#include "picture/internal/jpeg_session.h"

namespace toolkit::detail {

enum class ScanWalk {
    kShortened,  // the session reads only the parts of the file its picture needs
    kWhole,      // the file is read as it stands
    kStopped,    // the decode is no longer wanted
    kTooMany,    // more scans than a file may hold
};

// For a progressive file whose header the session has read, decoded at 1/8 with these
// components decoded 1 x 1 (DCT_scaled_size): walks the markers from the first scan's data on,
// and where the scans complete every coefficient of every component by the end marker, in the
// order and with the tables libjpeg asks for, sets the session to read the file without the AC
// scans of those components and to keep only their DC coefficients. Any other file is read
// whole.
ScanWalk ShortenScans(Session& session);

}  // namespace toolkit::detail
