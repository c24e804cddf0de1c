#pragma once

#include "editor/TrackEditPositions.h"

#include <cstdint>
#include <string>
#include <vector>

// The edit chains of the editor's commands, worked out from the selection, the frame count and
// the clipboard's length alone: which tasks run, in which order, over which frames, and where
// the cursor, the selection and the view stand afterwards. The frame turns the steps into tasks;
// nothing here touches a file. Selections and views are inclusive at both ends.
namespace TrackEditChains {

inline constexpr const char *s_pszSourceFile = "SourceFile";
inline constexpr const char *s_pszNewSoundFile = "NewSoundFile";
inline constexpr const char *s_pszCutSoundFile = "CutSoundFile";
inline constexpr const char *s_pszCopySoundFile = "CopySoundFile";
inline constexpr const char *s_pszPasteFile = "PasteFile";

// Bytes a track file may hold: its byte positions are 32-bit signed.
inline constexpr std::int64_t s_nMaxTrackFileBytes = 2147483647;

struct TStep
{
    enum class Kind
    {
        MakeTempFile, // TTaskMakeTempFile(strDstKey)
        CopySound, // TTaskCopySound(strSrcKey, nFirst, nLast, strDstKey, bAppend)
        FormatEmptySndFile, // TTaskFormatEmptySndFile(strDstKey)
        Middle, // what replaces the selection: the command's own tasks
    };

    Kind kind = Kind::MakeTempFile;
    std::string strSrcKey;
    std::int64_t nFirst = 0;
    std::int64_t nLast = 0;
    std::string strDstKey;
    bool bAppend = false;

    friend bool operator==(const TStep &, const TStep &) = default;
};
using t_vecSteps = std::vector<TStep>;

using TPositions = TrackEditPositions::TPositions;

struct TPlan
{
    t_vecSteps vSteps;
    std::int64_t nNewFrameCount = 0; // frames of the new sound
    TPositions after; // where the positions stand once the chain succeeded (Delete, Cut)
};

// A selection of at least two frames in a sound that has frames.
[[nodiscard]] bool IsValidRange(const TPositions &pos, std::int64_t nFrameCount);

// The selection as an edit may use it: the first frame within 0..frame count, the last within
// the first..the last frame of the sound (a collapsed selection at the frame count stays there).
[[nodiscard]] TPositions ClampedSelection(const TPositions &pos, std::int64_t nFrameCount);

// Delete: the head and the tail of the sound, or an empty sound when the selection covers it.
[[nodiscard]] TPlan PlanDelete(const TPositions &pos, std::int64_t nFrameCount);
// The selection into a new temporary file under strDstKey (Cut and Copy).
[[nodiscard]] t_vecSteps PlanCopySelection(
    const TPositions &pos, std::int64_t nFrameCount, const std::string &strDstKey);
// Cut: the selection to "CutSoundFile", then Delete.
[[nodiscard]] TPlan PlanCut(const TPositions &pos, std::int64_t nFrameCount);
// Paste of nClipFrames frames over the selection; bHasSound false pastes into an empty document.
// The positions afterwards depend on what the paste copy wrote: AfterReplacement.
[[nodiscard]] TPlan PlanPaste(
    const TPositions &pos, std::int64_t nFrameCount, bool bHasSound, std::int64_t nClipFrames);
// A command that replaces the selection with what its middle tasks write (nMiddleFrames
// frames): head copy, Middle, tail copy. Positions are left as they are.
[[nodiscard]] TPlan PlanReplaceSelection(
    const TPositions &pos, std::int64_t nFrameCount, bool bHasSound, std::int64_t nMiddleFrames);
// The positions after a chain that wrote a new sound ending its replacement at frame
// nDestFrameCount (Paste, Insert Silence): collapsed there, the view widened to show it.
[[nodiscard]] TPositions AfterReplacement(
    const TPositions &before, std::int64_t nDestFrameCount, std::int64_t nNewFrameCount);

// Whether a track of that many frames fits in a file.
[[nodiscard]] bool FitsTrackFile(std::int64_t nFrames);

} // namespace TrackEditChains
