#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// How many threads the decoders use.

namespace toolkit {

// The processors this process may run on (its CPU affinity), at least 1.
int CoresAvailable();

// Worker threads for decoding ahead: one per core beside the one the caller works on. None on a
// single core, where a worker could only take turns with the caller: the caller decodes each
// file itself then, as it always has.
int DecodeWorkers();

}  // namespace toolkit
