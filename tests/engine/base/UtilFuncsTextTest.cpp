/*
 * Checks the text forms UtilFuncs gives for durations and byte counts; the byte tests set a
 * default QLocale, and a fixture puts the earlier one back after each test, since grouping and
 * decimal marks follow that locale.
 */
#include "engine/base/UtilFuncsText.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

class UtilFuncsTextTest : public ::testing::Test
{
protected:
    // m_previous is built from the default locale when the fixture starts, so this undoes any
    // setDefault the test made.
    void TearDown() override { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

TEST(UtilFuncsText, SecondsToText)
{
    const std::pair<std::int32_t, const char *> rows[] = {
        { 0, "00:00:00" }, { 59, "00:00:59" }, { 3600, "01:00:00" }, { 3725, "01:02:05" },
        { 359999, "99:59:59" }, { 360000, "00:00:00" }, // 100 hours keep their last two digits
    };
    for (const auto &[nSeconds, pszText] : rows)
        EXPECT_EQ(UtilFuncs::SecondsToText(nSeconds).toStdString(), pszText) << nSeconds;
}

TEST(UtilFuncsText, MillisecondsToText)
{
    // Whole seconds show as hh:mm:ss, but any leftover milliseconds replace the whole text with
    // just the three-digit fraction: 61250 gives .250, and 10 hours plus 7 ms gives .007.
    const std::pair<std::int64_t, const char *> rows[] = {
        { 0, "00:00:00" },
        { 61000, "00:01:01" },
        { 3600000, "01:00:00" },
        { 1500, ".500" },
        { 61250, ".250" },
        { 61005, ".005" },
        { 360000000, "00:00:00" },
        { 10LL * 3600000 * 1000 + 7, ".007" },
    };
    for (const auto &[nMilliseconds, pszText] : rows)
        EXPECT_EQ(UtilFuncs::MillisecondsToText(nMilliseconds).toStdString(), pszText)
            << nMilliseconds;
}

TEST_F(UtilFuncsTextTest, BytesToTextInALocaleWithADecimalPoint)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Below 1024 the count is plain bytes without grouping, and negatives read 0 B; from 1024 it
    // is KB and from 1048576 it is MB, both with two decimals, and no larger unit follows, so
    // 5000000000 reads 4,768.37 MB.
    const std::pair<std::int64_t, const char *> rows[] = {
        { -5, "0 B" },
        { 0, "0 B" },
        { 512, "512 B" },
        { 1023, "1023 B" },
        { 1024, "1.00 KB" },
        { 1152, "1.13 KB" }, // 1.125: half away from zero
        { 1536, "1.50 KB" },
        { 1048575, "1,024.00 KB" },
        { 1048576, "1.00 MB" },
        { 1179648, "1.13 MB" }, // 1.125 MB
        { 1572864, "1.50 MB" },
        { 2147483647, "2,048.00 MB" },
        { 5000000000LL, "4,768.37 MB" },
    };
    for (const auto &[nBytes, pszText] : rows)
        EXPECT_EQ(UtilFuncs::BytesToText(nBytes).toStdString(), pszText) << nBytes;
}

TEST_F(UtilFuncsTextTest, BytesToTextUsesTheLocalesSeparators)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(UtilFuncs::BytesToText(1536).toStdString(), "1,50 KB");
    EXPECT_EQ(UtilFuncs::BytesToText(1048575).toStdString(), "1.024,00 KB");
    EXPECT_EQ(UtilFuncs::BytesToText(1000).toStdString(), "1000 B");
}

} // namespace
