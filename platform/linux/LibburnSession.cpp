/*
 * Shares one process-wide holder count, guarded by a mutex, among all sessions. The first session
 * that finds no holders initialises libburn. Each ready session adds a holder, and the last ready
 * one destroyed shuts the library down.
 */
#include "platform/linux/LibburnSession.h"

#include <mutex>

#include <libburn/libburn.h>

// libburn declares its C interface inside this namespace when compiled as C++.
using namespace burn;

namespace {

struct LibraryUse
{
    std::mutex mutex;
    int nHolders = 0;
};

LibraryUse &Use()
{
    static LibraryUse s_use;
    return s_use;
}

} // namespace

LibburnSession::LibburnSession()
{
    LibraryUse &use = Use();
    std::scoped_lock lock(use.mutex);
    // When initialising fails, the count is left unchanged and the session stays not ready, so the
    // next session tries again.
    if (use.nHolders == 0 && burn_initialize() == 0)
        return;
    ++use.nHolders;
    m_bReady = true;
}

LibburnSession::~LibburnSession()
{
    if (!m_bReady)
        return;
    LibraryUse &use = Use();
    std::scoped_lock lock(use.mutex);
    if (--use.nHolders == 0)
        burn_finish();
}
