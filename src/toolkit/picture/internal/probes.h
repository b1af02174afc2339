#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// What tests and benchmarks read of the threads' progress; the program itself never asks.

namespace toolkit {
class DecodeAhead;
class CentredPictures;
}  // namespace toolkit

namespace toolkit::detail {

struct DecodeAheadProbe {
    // How many files the workers have finished.
    static int Finished(const DecodeAhead& ahead);
    // How many workers wait for a file they may start.
    static int Idle(const DecodeAhead& ahead);
};

struct CentredPicturesProbe {
    // How many decodes ahead have finished.
    static int Fetched(const CentredPictures& pictures);
    // How many Loads wait for the fetch of their file.
    static int LoadsWaiting(const CentredPictures& pictures);
    // Whether the thread is in a decode.
    static bool Fetching(const CentredPictures& pictures);
};

}  // namespace toolkit::detail
