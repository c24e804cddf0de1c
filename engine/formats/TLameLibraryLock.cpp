/*
 * A single function-local static mutex; each lock holds it from construction until destruction.
 */
#include "TLameLibraryLock.h"

namespace {

std::mutex &LibraryMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

} // namespace

TLameLibraryLock::TLameLibraryLock()
    : m_lock(LibraryMutex())
{ }

TLameLibraryLock::~TLameLibraryLock() = default;
