/*
 * Runs a table of paths through the three file-type predicates and expects only the last extension
 * of the name to decide, whatever its letter case. So .wav, .mp1 to .mp3 and .ogg match; a dotted
 * folder, a later .bak or .wave does not; and a name that is only ".wav" still counts.
 */
#include "engine/base/UtilFuncsFileTypes.h"

#include <gtest/gtest.h>

namespace {

TEST(UtilFuncsFileTypes, DecidesByTheExtensionOfTheName)
{
    struct Row
    {
        const char *pszPath;
        bool bWav, bMpeg, bOgg;
    };
    const Row rows[] = {
        { "/music/a.wav", true, false, false },
        { "/music/A.WAV", true, false, false },
        { "b.Mp2", false, true, false },
        { "c.mp3", false, true, false },
        { "c.MP1", false, true, false },
        { "d.ogg", false, false, true },
        { "d.ogg.bak", false, false, false },
        { "/music/noextension", false, false, false },
        { "/music.wav/noextension", false, false, false },
        { "/music/.wav", true, false, false },
        { "e.wave", false, false, false },
        { "", false, false, false },
    };
    // Streaming the path into each expectation names the failing row, since all rows share one
    // test.
    for (const Row &row : rows) {
        const QString strPath = QString::fromUtf8(row.pszPath);
        EXPECT_EQ(UtilFuncs::IsWavFile(strPath), row.bWav) << row.pszPath;
        EXPECT_EQ(UtilFuncs::IsMpegFile(strPath), row.bMpeg) << row.pszPath;
        EXPECT_EQ(UtilFuncs::IsOggFile(strPath), row.bOgg) << row.pszPath;
    }
}

} // namespace
