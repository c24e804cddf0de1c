/*
 * Checks the process-wide application identity in two stages. Before InitAppIdentity runs, the
 * registry getters fall back to one fixed name for both company and product, a zero release date
 * and an empty date format. After it runs, they report the real company, product, version, release
 * date and key path. The identity's format strings then render a sample time as a zero-padded
 * year-month-day date and a 24-hour time.
 */
#include "engine/base/AppIdentity.h"

#include "engine/base/TAppRegistry.h"

#include <gtest/gtest.h>

namespace {

TEST(AppIdentity, BeforeStartUpNamesReadFerrovaleworksAndTheRestIsEmpty)
{
    // The identity is process-wide state, and the registry fixture's SetUp also calls
    // InitAppIdentity, so this check depends on the order the tests run in.
    if (!TAppRegistry::GetVersionText().isEmpty())
        GTEST_SKIP() << "an earlier test of this process has set the identity";
    EXPECT_EQ(TAppRegistry::GetCompanyName(), QStringLiteral("Ferrovaleworks"));
    EXPECT_EQ(TAppRegistry::GetProductName(), QStringLiteral("Ferrovaleworks"));
    // The key path joins SOFTWARE, the company and the product with backslashes.
    EXPECT_EQ(
        TAppRegistry::GetAppKeyPath(), QStringLiteral("SOFTWARE\\Ferrovaleworks\\Ferrovaleworks"));
    EXPECT_EQ(TAppRegistry::GetReleaseDate(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)))
        << "the date 0";
    EXPECT_TRUE(GetAppIdentity().strShortDateFormat.isEmpty());
}

TEST(AppIdentity, StartUpSetsTheIdentityAndTheDateFormats)
{
    InitAppIdentity();
    EXPECT_EQ(TAppRegistry::GetCompanyName(), QStringLiteral("Ferrovaleworks Software"));
    EXPECT_EQ(TAppRegistry::GetProductName(), QStringLiteral("Korvantel CD Recorder"));
    EXPECT_EQ(TAppRegistry::GetVersionText(), QStringLiteral("3.2.7")) << "no trailing blank";
    EXPECT_EQ(TAppRegistry::GetReleaseDate(), QDateTime(QDate(2005, 11, 3), QTime(0, 0)));
    EXPECT_EQ(TAppRegistry::GetAppKeyPath(),
        QStringLiteral("SOFTWARE\\Ferrovaleworks Software\\Korvantel CD Recorder"));

    const QDateTime dt(QDate(2005, 11, 3), QTime(13, 2, 3));
    const TAppIdentity &identity = GetAppIdentity();
    // 13:02:03 on the sample day shows that the short date pads month and day to two digits, and
    // that both time formats use a 24-hour clock with seconds.
    EXPECT_EQ(dt.toString(identity.strShortDateFormat), QStringLiteral("2005-11-03"));
    EXPECT_EQ(dt.toString(identity.strShortTimeFormat), QStringLiteral("13:02:03"));
    EXPECT_EQ(dt.toString(identity.strLongTimeFormat), QStringLiteral("13:02:03"));
    EXPECT_EQ(identity.strDateSeparator, QStringLiteral("-"));
}

} // namespace
