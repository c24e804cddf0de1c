#pragma once

#include <mutex>

// Held around every call into libmp3lame. The library keeps process-wide state behind its
// per-stream handles: the decoder's frame buffer is one static array, and every decoder and
// encoder set-up rewrites shared tables that running streams read.
class TLameLibraryLock
{
public:
    TLameLibraryLock();
    ~TLameLibraryLock();

    TLameLibraryLock(const TLameLibraryLock &) = delete;
    TLameLibraryLock &operator=(const TLameLibraryLock &) = delete;

private:
    std::unique_lock<std::mutex> m_lock;
};
