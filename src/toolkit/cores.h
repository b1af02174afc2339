#pragma once

// Inside the toolkit only: how many threads the decoders use.

namespace toolkit {

// The processors this process may run on (its CPU affinity), at least 1.
int CoresAvailable();

// Worker threads for decoding ahead: one per core beside the one the caller works on, and at
// least one, so that the caller's own work (painting, the event pump) overlaps with decoding.
int DecodeWorkers();

}  // namespace toolkit
