/*
 * Checks the ZUtilFuncs date texts, which follow the default QLocale's short formats and give the
 * empty QString for an invalid value, and FileTimeToDateTime, which turns a UTC time into local
 * time under the process's TZ.
 */
#include "engine/base/ZUtilFuncs.h"

#include <QLocale>
#include <QTimeZone>

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace {

// TearDown puts back the default locale that m_previous caught at construction, since the date
// tests change it.
class ZUtilFuncsTest : public ::testing::Test
{
protected:
    void TearDown() override { QLocale::setDefault(m_previous); }

    const QDateTime m_dt { QDate(2005, 11, 3), QTime(13, 2, 3) };

private:
    QLocale m_previous;
};

TEST_F(ZUtilFuncsTest, DateAndTimeInTheLocalesFormats)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(ZUtilFuncs::DateTimeToText(m_dt).toStdString(), "11/3/05 1:02:03 PM");
    EXPECT_EQ(ZUtilFuncs::DateToText(m_dt).toStdString(), "11/3/05");

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ZUtilFuncs::DateTimeToText(m_dt).toStdString(), "03.11.05 13:02:03");
    EXPECT_EQ(ZUtilFuncs::DateToText(m_dt).toStdString(), "03.11.05");
}

TEST_F(ZUtilFuncsTest, InvalidValueGivesTheEmptyText)
{
    EXPECT_EQ(ZUtilFuncs::DateTimeToText(QDateTime()), QString());
    EXPECT_EQ(ZUtilFuncs::DateToText(QDateTime()), QString());
}

TEST_F(ZUtilFuncsTest, FileTimeBecomesLocalTime)
{
    const QByteArray previousTz = qgetenv("TZ");
    ::setenv("TZ", "XST-2", 1); // two hours east of UTC, no daylight saving
    ::tzset();
    // At UTC+2, 22:30 UTC moves past midnight to 00:30 of the next day, so both the date and the
    // time must shift.
    const QDateTime dtLocal = ZUtilFuncs::FileTimeToDateTime(
        QDateTime(QDate(2005, 11, 3), QTime(22, 30, 0), QTimeZone::utc()));
    EXPECT_EQ(dtLocal.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(dtLocal.date(), QDate(2005, 11, 4));
    EXPECT_EQ(dtLocal.time(), QTime(0, 30, 0));
    // TZ is put back as it was, or unset if it had no value, and tzset makes the C library read it
    // again.
    if (previousTz.isNull())
        ::unsetenv("TZ");
    else
        ::setenv("TZ", previousTz.constData(), 1);
    ::tzset();
}

} // namespace
