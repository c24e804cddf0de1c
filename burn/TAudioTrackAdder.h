#pragma once

#include "engine/wave/TSoundDigestWav.h"
#include "engine/wave/WaveFileUtils.h"

#include <cstdint>
#include <string>

class DiscMaster;

// Adds track-format WAV files to a disc master as Red Book audio tracks, through one frame
// reader and one buffer for the whole job. Burn thread only; the disc master must outlive it.
class TAudioTrackAdder
{
public:
    // nBlockSize: the disc master's audio block size, at least one 4-byte frame.
    TAudioTrackAdder(DiscMaster &master, std::int32_t nBlockSize);

    // Points the reader at the file, which opens it and reads its header. Throws what the
    // reader throws: WaveFileUtils::FileOperation, WaveFileUtils::BadFileFormat, or
    // FileStreamError when the file cannot be opened.
    void Open(const std::string &strPath);
    // Adds the open file as one audio track of whole blocks, 20 blocks a call, the frames after
    // its end silent; a file without frames adds nothing. True when a track was created. The
    // disc master's results are not looked at: a failed call spoils the disc's content, and
    // the recording then reports the failure.
    bool Add();

private:
    DiscMaster &m_master;
    std::int64_t m_nFramesPerBlock;
    TSoundDigestWavPtr m_pReader;
    WaveFileUtils::t_vecSamples m_vFrames;
    WaveFileUtils::t_vecBytes m_vBytes;
};
