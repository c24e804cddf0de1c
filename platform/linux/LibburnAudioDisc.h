#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <sys/types.h>

// libburn declares its C interface inside this namespace when compiled as C++.
namespace burn {
struct burn_disc;
struct burn_session;
struct burn_track;
struct burn_write_opts;
} // namespace burn

struct LibburnDiscFree
{
    void operator()(burn::burn_disc *pDisc) const;
};
struct LibburnSessionFree
{
    void operator()(burn::burn_session *pSession) const;
};
struct LibburnTrackFree
{
    void operator()(burn::burn_track *pTrack) const;
};
struct LibburnWriteOptsFree
{
    void operator()(burn::burn_write_opts *pOpts) const;
};

using LibburnWriteOptsPtr = std::unique_ptr<burn::burn_write_opts, LibburnWriteOptsFree>;

// libburn's model of a disc to write: one session of audio tracks, each read from a file
// descriptor. One thread.
class LibburnAudioDisc
{
public:
    LibburnAudioDisc();
    ~LibburnAudioDisc();

    LibburnAudioDisc(const LibburnAudioDisc &) = delete;
    LibburnAudioDisc &operator=(const LibburnAudioDisc &) = delete;

    // False when libburn could not make the disc or its session.
    [[nodiscard]] bool IsReady() const { return m_bReady; }
    // Appends a track of nBytes read from fd, which the disc owns from here on (closed on
    // failure too); false when the track cannot be set up.
    [[nodiscard]] bool AddTrack(int fd, off_t nBytes);

    [[nodiscard]] burn::burn_disc *Disc() const { return m_pDisc.get(); }
    [[nodiscard]] std::size_t TrackCount() const { return m_vTracks.size(); }

private:
    std::unique_ptr<burn::burn_disc, LibburnDiscFree> m_pDisc;
    std::unique_ptr<burn::burn_session, LibburnSessionFree> m_pSession;
    std::vector<std::unique_ptr<burn::burn_track, LibburnTrackFree>> m_vTracks;
    bool m_bReady = false;
};
