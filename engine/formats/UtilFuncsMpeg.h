#pragma once

// Figures of a parsed MPEG audio frame header.
namespace UtilFuncs {

// Hz for the decoder's sampling-frequency index 0 to 8 (MPEG-1, then MPEG-2, then MPEG-2.5,
// three rates each); -1 for any other index.
[[nodiscard]] int MpegSampleRate(int nIndex);

// Samples per frame and channel for lsf 0 (MPEG-1) or 1 (MPEG-2 and 2.5) and layer 1 to 3
// (layer 0 gives 0); -1 for any other argument.
[[nodiscard]] int MpegSamplesPerFrame(int nLsf, int nLayer);

} // namespace UtilFuncs
