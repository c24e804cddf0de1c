/*
 * Plays a desktop event sound for a message box and counts each request per sound. Play bumps the
 * sound's counter first, then tries libcanberra through one process-wide context made on first
 * use. It rings the toolkit's beep instead when the build has no libcanberra, the context could
 * not be made or playback fails. PlayedCount reads the same counters.
 */
#include "platform/ui/SystemSound.h"

#include <QApplication>
#include <QThread>

#include <array>
#include <atomic>
#include <memory>

#ifdef KORVANTEL_HAVE_CANBERRA
#include <canberra.h>
#endif

namespace {

// Slot 0 counts Question and slot 1 every other id; the counters are atomic, so reading them on
// another thread is no data race.
std::array<std::atomic<int>, 2> s_vnPlayed {};

std::atomic<int> &Counter(SystemSoundId id)
{
    return s_vnPlayed[id == SystemSoundId::Question ? 0 : 1];
}

#ifdef KORVANTEL_HAVE_CANBERRA
struct CanberraContextDeleter
{
    void operator()(ca_context *pContext) const { ca_context_destroy(pContext); }
};
using CanberraContext = std::unique_ptr<ca_context, CanberraContextDeleter>;

// One context for the whole process: an asynchronous sound stops when its context is destroyed.
ca_context *SharedContext()
{
    // Made once on the first call and destroyed at process exit; a failed create stays null, so
    // every later call goes straight to the beep without retrying.
    static const CanberraContext s_pContext = [] {
        ca_context *pContext = nullptr;
        if (ca_context_create(&pContext) != CA_SUCCESS)
            pContext = nullptr;
        return CanberraContext(pContext);
    }();
    return s_pContext.get();
}

bool PlayCanberra(SystemSoundId id)
{
    ca_context *pContext = SharedContext();
    if (!pContext)
        return false;
    const char *szEvent = id == SystemSoundId::Question ? "dialog-question" : "dialog-warning";
    return ca_context_play(pContext, 0, CA_PROP_EVENT_ID, szEvent, nullptr) == CA_SUCCESS;
}
#else
bool PlayCanberra(SystemSoundId)
{
    return false;
}
#endif

} // namespace

namespace SystemSound {

void Play(SystemSoundId id)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    ++Counter(id);
    if (!PlayCanberra(id))
        QApplication::beep();
}

int PlayedCount(SystemSoundId id)
{
    return Counter(id).load();
}

} // namespace SystemSound
