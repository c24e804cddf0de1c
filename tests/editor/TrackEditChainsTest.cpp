/*
 * Checks that the TrackEditChains planners turn a selection in a sound into the expected ordered
 * list of copy steps, the new frame count and the positions after the edit. The helpers Copy,
 * Head, Tail and Selection build TStep and TPositions values, so each table row reads as the chain
 * that a delete or paste should produce. Parameterized suites run PlanDelete and PlanPaste over
 * edge rows and check AfterReplacement against the same rows. Single tests cover cut, copy,
 * replace-selection and the track-file size limit.
 */
#include "editor/TrackEditChains.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

using TrackEditChains::TPositions;
using TrackEditChains::TStep;
using Kind = TStep::Kind;

// The first step of every delete and paste chain here: it makes the temporary NewSoundFile, with
// no source and no range.
const TStep s_makeNew { Kind::MakeTempFile, "", 0, 0, "NewSoundFile", false };
// Used only when nothing is left after a delete: NewSoundFile is formatted as an empty sound in
// place of any frame copy.
const TStep s_formatEmpty { Kind::FormatEmptySndFile, "", 0, 0, "NewSoundFile", false };

// Makes a CopySound step for frames nFirst..nLast of pszSrc into pszDst. The range includes both
// ends, since a selection starting at 100 is preceded by Head(99). With bAppend set, the frames go
// after what pszDst already holds.
TStep Copy(
    const char *pszSrc, std::int64_t nFirst, std::int64_t nLast, const char *pszDst, bool bAppend)
{
    return { Kind::CopySound, pszSrc, nFirst, nLast, pszDst, bAppend };
}

// Frames 0..nLast of the source, written to NewSoundFile without appending, so it directly follows
// s_makeNew.
TStep Head(std::int64_t nLast)
{
    return Copy("SourceFile", 0, nLast, "NewSoundFile", false);
}

// Appended after the head, or after the pasted clipboard frames.
TStep Tail(std::int64_t nFirst, std::int64_t nLast)
{
    return Copy("SourceFile", nFirst, nLast, "NewSoundFile", true);
}

// Selection first..last with the cursor at last, and the view over the whole sound.
TPositions Selection(std::int64_t nFirst, std::int64_t nLast, std::int64_t nViewLast = 999)
{
    // Field order is selection first, selection last, cursor, view first, view last.
    return { nFirst, nLast, nLast, 0, nViewLast };
}

// One delete row: the positions before, the expected chain, the new frame count and the positions
// after.
struct DeleteCase
{
    const char *pszName;
    TPositions before;
    TrackEditChains::t_vecSteps vSteps;
    std::int64_t nNewFrames;
    TPositions after;
};

// gtest finds this overload and prints a failing row by its name instead of its raw bytes.
void PrintTo(const DeleteCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class DeleteChain : public ::testing::TestWithParam<DeleteCase>
{ };

TEST_P(DeleteChain, CopiesHeadAndTailAndCollapsesTheSelection)
{
    const DeleteCase &row = GetParam();
    // The sound has 1000 frames, which is why Selection defaults the view's last frame to 999. For
    // Middle100To199 the chain keeps 0..99 and 200..999, so 100 + 800 = 900 frames remain and the
    // view's last frame drops to 899. A selection that ends at 999 or 1000 gets no tail step, and
    // one that starts at 0 gets no head step.
    const TrackEditChains::TPlan plan = TrackEditChains::PlanDelete(row.before, 1000);
    EXPECT_EQ(plan.vSteps, row.vSteps);
    EXPECT_EQ(plan.nNewFrameCount, row.nNewFrames);
    // The paste copy ends the pasted sound where the cursor goes.
    EXPECT_EQ(TrackEditChains::AfterReplacement(row.before, row.after.nCursor, row.nNewFrames),
        row.after);
}

// A 1,000-frame sound, its view 0..999.
INSTANTIATE_TEST_SUITE_P(OfAThousandFrames, DeleteChain,
    ::testing::Values(DeleteCase { "Middle100To199", Selection(100, 199),
                          { s_makeNew, Head(99), Tail(200, 999) }, 900, { 100, 100, 100, 0, 899 } },
        DeleteCase { "OneFrameFollows", Selection(100, 998),
            { s_makeNew, Head(99), Tail(999, 999) }, 101, { 100, 100, 100, 0, 100 } },
        DeleteCase { "ToTheEnd", Selection(900, 999), { s_makeNew, Head(899) }, 900,
            { 899, 899, 899, 0, 899 } },
        DeleteCase { "FromTheStart", Selection(0, 99), { s_makeNew, Tail(100, 999) }, 900,
            { 0, 0, 0, 0, 899 } },
        // Nothing is left: everything rests at 0 inside the empty sound, never at -1.
        DeleteCase {
            "Everything", Selection(0, 999), { s_makeNew, s_formatEmpty }, 0, { 0, 0, 0, 0, 0 } },
        // A selection reaching one past the last frame (a valid range) copies no frame
        // beyond the sound.
        DeleteCase { "PastTheEnd", Selection(500, 1000), { s_makeNew, Head(499) }, 500,
            { 499, 499, 499, 0, 499 } }),
    [](const ::testing::TestParamInfo<DeleteCase> &rowInfo) { return rowInfo.param.pszName; });

// A cut is the selection copied into its own CutSoundFile, followed by exactly the delete chain.
// Its frame count and positions match the Middle100To199 delete row.
TEST(CutChain, CopiesTheSelectionThenDeletesIt)
{
    const TrackEditChains::TPlan plan = TrackEditChains::PlanCut(Selection(100, 199), 1000);
    const TrackEditChains::t_vecSteps vExpected { { Kind::MakeTempFile, "", 0, 0, "CutSoundFile",
                                                      false },
        Copy("SourceFile", 100, 199, "CutSoundFile", false), s_makeNew, Head(99), Tail(200, 999) };
    EXPECT_EQ(plan.vSteps, vExpected);
    EXPECT_EQ(plan.nNewFrameCount, 900);
    EXPECT_EQ(plan.after, (TPositions { 100, 100, 100, 0, 899 }));
}

// The selection 900..1000 reaches one frame past the sound, and the expected copy is clamped to
// end at 999.
TEST(CopyChain, NeverReadsPastTheLastFrame)
{
    EXPECT_EQ(TrackEditChains::PlanCopySelection(Selection(900, 1000), 1000, "CopySoundFile"),
        (TrackEditChains::t_vecSteps { { Kind::MakeTempFile, "", 0, 0, "CopySoundFile", false },
            Copy("SourceFile", 900, 999, "CopySoundFile", false) }));
}

// With bHasSound false, the test passes a frame count of 0, which stands for a document with no
// sound.
struct PasteCase
{
    const char *pszName;
    TPositions before;
    bool bHasSound;
    TrackEditChains::t_vecSteps vSteps;
    std::int64_t nNewFrames;
    TPositions after;
};

void PrintTo(const PasteCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class PasteChain : public ::testing::TestWithParam<PasteCase>
{ };

TEST_P(PasteChain, ReplacesTheSelectionWithTheClipboard)
{
    const PasteCase &row = GetParam();
    // The final argument, 500, is the clipboard's frame count. In OverRange, 100 head frames, 500
    // pasted frames and 800 tail frames give 1400 frames, and the cursor lands at 100 + 500 = 600.
    // A collapsed selection at 100 still replaces frame 100, so its tail is 101..999 (899 frames)
    // and the total is 1499.
    const TrackEditChains::TPlan plan =
        TrackEditChains::PlanPaste(row.before, row.bHasSound ? 1000 : 0, row.bHasSound, 500);
    EXPECT_EQ(plan.vSteps, row.vSteps);
    EXPECT_EQ(plan.nNewFrameCount, row.nNewFrames);
    // The paste copy ends the pasted sound where the cursor goes.
    EXPECT_EQ(TrackEditChains::AfterReplacement(row.before, row.after.nCursor, row.nNewFrames),
        row.after);
}

// Every paste row gives the clipboard copy the range 0..-1, never its 500-frame length.
const TStep s_pasteAppend = Copy("PasteFile", 0, -1, "NewSoundFile", true);

// A 500-frame clipboard sound into a 1,000-frame sound (or an empty document).
INSTANTIATE_TEST_SUITE_P(FiveHundredFrames, PasteChain,
    ::testing::Values(PasteCase { "AtCollapsedSelection", Selection(100, 100), true,
                          { s_makeNew, Head(99), s_pasteAppend, Tail(101, 999) }, 1499,
                          { 600, 600, 600, 0, 999 } },
        PasteCase { "OverRange", Selection(100, 199), true,
            { s_makeNew, Head(99), s_pasteAppend, Tail(200, 999) }, 1400,
            { 600, 600, 600, 0, 999 } },
        PasteCase { "AtTheFrameCount", Selection(1000, 1000), true,
            { s_makeNew, Head(999), s_pasteAppend }, 1500, { 1500, 1500, 1500, 0, 1499 } },
        PasteCase { "IntoAnEmptyDocument", { 0, 0, 0, 0, 0 }, false,
            { s_makeNew, Copy("PasteFile", 0, -1, "NewSoundFile", false) }, 500,
            { 500, 500, 500, 0, 499 } },
        // The view that began after the selection now starts at it.
        PasteCase { "ViewAfterTheSelection", { 100, 100, 100, 300, 400 }, true,
            { s_makeNew, Head(99), s_pasteAppend, Tail(101, 999) }, 1499,
            { 600, 600, 600, 100, 600 } }),
    [](const ::testing::TestParamInfo<PasteCase> &rowInfo) { return rowInfo.param.pszName; });

// The Middle step reads source frames 100..199 and appends them between the head and the tail.
// That gives 100 + 100 + 800 = 1000 frames, the same as before, so the expected positions match
// the positions the test started with.
TEST(ReplaceSelectionChain, PutsTheMiddleBetweenHeadAndTail)
{
    const TrackEditChains::TPlan plan =
        TrackEditChains::PlanReplaceSelection(Selection(100, 199), 1000, true, 100);
    const TrackEditChains::t_vecSteps vExpected { s_makeNew, Head(99),
        { Kind::Middle, "SourceFile", 100, 199, "NewSoundFile", true }, Tail(200, 999) };
    EXPECT_EQ(plan.vSteps, vExpected);
    EXPECT_EQ(plan.nNewFrameCount, 1000);
    EXPECT_EQ(plan.after, Selection(100, 199)) << "the positions stay";
}

// Integer division gives nMost = 2147483603 / 4 = 536870900. The test expects the limit to be
// exact: nMost fits, one frame more does not, 0 fits and a negative count is rejected.
TEST(TrackFileLimit, HoldsWhatThirtyTwoBitBytePositionsReach)
{
    constexpr std::int64_t nMost = (2147483647 - 44) / 4;
    EXPECT_TRUE(TrackEditChains::FitsTrackFile(0));
    EXPECT_TRUE(TrackEditChains::FitsTrackFile(nMost));
    EXPECT_FALSE(TrackEditChains::FitsTrackFile(nMost + 1));
    EXPECT_FALSE(TrackEditChains::FitsTrackFile(-1));
}

} // namespace
