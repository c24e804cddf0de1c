/*
 * Wraps libburn's disc, session and track objects in owning pointers so that one session of audio
 * tracks can be built from file descriptors. The constructor creates the disc and its session and
 * attaches the session once. AddTrack then creates each track, binds it to a descriptor source and
 * appends it to that session. The vector keeps every added track alive for as long as the disc.
 */
#include "platform/linux/LibburnAudioDisc.h"

#include <utility>

#include <libburn/libburn.h>
#include <unistd.h>

// libburn declares its C interface inside this namespace when compiled as C++.
using namespace burn;

namespace {

// Lets go of this function's hold on the source when AddTrack returns, whether the track was added
// or not.
struct SourceFree
{
    void operator()(burn_source *pSource) const { burn_source_free(pSource); }
};

} // namespace

void LibburnDiscFree::operator()(burn_disc *pDisc) const
{
    burn_disc_free(pDisc);
}

void LibburnSessionFree::operator()(burn_session *pSession) const
{
    burn_session_free(pSession);
}

void LibburnTrackFree::operator()(burn_track *pTrack) const
{
    burn_track_free(pTrack);
}

void LibburnWriteOptsFree::operator()(burn_write_opts *pOpts) const
{
    burn_write_opts_free(pOpts);
}

LibburnAudioDisc::LibburnAudioDisc()
    : m_pDisc(burn_disc_create())
    , m_pSession(burn_session_create())
{
    m_bReady = m_pDisc && m_pSession
        && burn_disc_add_session(m_pDisc.get(), m_pSession.get(), BURN_POS_END) != 0;
}

LibburnAudioDisc::~LibburnAudioDisc() = default;

bool LibburnAudioDisc::AddTrack(int fd, off_t nBytes)
{
    if (fd < 0)
        return false;
    std::unique_ptr<burn_track, LibburnTrackFree> pTrack(burn_track_create());
    // A disc that is not ready or a failed track creation still closes fd, because the caller has
    // already handed it over.
    if (!m_bReady || !pTrack) {
        ::close(fd);
        return false;
    }
    // The track carries audio, with 0 offset and 0 tail bytes around the source's data.
    burn_track_define_data(pTrack.get(), 0, 0, 1, BURN_AUDIO);
    // The source owns the descriptor from here on and closes it when freed.
    const std::unique_ptr<burn_source, SourceFree> pSource(burn_fd_source_new(fd, -1, nBytes));
    if (!pSource) {
        ::close(fd);
        return false;
    }
    if (burn_track_set_source(pTrack.get(), pSource.get()) != BURN_SOURCE_OK
        || burn_session_add_track(m_pSession.get(), pTrack.get(), BURN_POS_END) == 0)
        return false;
    m_vTracks.push_back(std::move(pTrack));
    return true;
}
