/*
 * Checks the about dialog: the HTML it builds from the application identity, the case-insensitive
 * filling of placeholders, the logo image its text document serves, and that every way of closing
 * it ends with result 2. SetUp initialises the identity before each test, so the version and
 * release date exist before any dialog is built.
 */
#include "app/TAboutBoxForm.h"

#include "app/THTMLStaticText.h"
#include "engine/base/AppIdentity.h"
#include "engine/base/TAppRegistry.h"
#include "engine/base/ZUtilFuncs.h"

#include <QImage>
#include <QPushButton>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class TAboutBoxFormTest : public ::testing::Test
{
protected:
    void SetUp() override { InitAppIdentity(); }

    // Formats the expected date through DateToText, so the expectations follow whatever text that
    // function produces rather than a hard-coded format.
    static QString ReleaseDate()
    {
        return ZUtilFuncs::DateToText(QDateTime(QDate(2005, 11, 3), QTime(0, 0)));
    }
};

TEST_F(TAboutBoxFormTest, ShowsTheVersionAndTheReleaseDate)
{
    TAboutBoxForm dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("About Korvantel CD Recorder"));
    const QString strHtml = dialog.HTMLStaticText()->HTMLText();
    EXPECT_TRUE(strHtml.startsWith(
        QStringLiteral("<P align=\"center\">\n<IMG src=\"KorvantelLogo.gif\"> <BR>\n"
                       "<B>Korvantel CD Recorder</B><BR>\n")))
        << strHtml.toStdString();
    EXPECT_TRUE(strHtml.contains(QStringLiteral("Version: 3.2.7<br>\nRelease Date: ")
        + ReleaseDate() + QStringLiteral("\n<BR><BR>\n")))
        << strHtml.toStdString();
    EXPECT_TRUE(strHtml.endsWith(QStringLiteral("</P>")));
    EXPECT_EQ(strHtml.count(QStringLiteral("<A href=\"https://")), 2);
    // With no '%' left in the text, every placeholder in the template was replaced.
    EXPECT_FALSE(strHtml.contains(QLatin1Char('%')));
}

TEST_F(TAboutBoxFormTest, PlaceholdersAreFoundInAnyLetterCase)
{
    // Two placeholders are written three ways: matching ignores letter case, and the repeated
    // version placeholder is filled both times. The result is the version, a space, the date, a
    // space and the version.
    EXPECT_EQ(TAboutBoxForm::FillInIdentity(
                  QStringLiteral("%product_version% %Release_Date% %PRODUCT_VERSION%")),
        QStringLiteral("3.2.7 ") + ReleaseDate() + QStringLiteral(" 3.2.7"));
}

TEST_F(TAboutBoxFormTest, TheLogoComesFromThePictureContainer)
{
    TAboutBoxForm dialog(nullptr);
    const QVariant logo = dialog.HTMLStaticText()->document()->resource(
        QTextDocument::ImageResource, QUrl(QStringLiteral("KorvantelLogo.gif")));
    ASSERT_TRUE(logo.canConvert<QImage>());
    EXPECT_FALSE(logo.value<QImage>().isNull());
    // Only the logo's name is answered; any other image name yields an invalid QVariant.
    EXPECT_FALSE(dialog.HTMLStaticText()
                     ->document()
                     ->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("other.gif")))
                     .isValid());
}

// A button click, reject (what Esc triggers) and close() on the window must each give result 2.
TEST_F(TAboutBoxFormTest, CloseEscAndTheWindowCloseGiveTwo)
{
    TAboutBoxForm clicked(nullptr);
    clicked.show();
    EXPECT_TRUE(clicked.LbButton1()->isDefault());
    EXPECT_EQ(clicked.LbButton1()->text(), QStringLiteral("Close"));
    clicked.LbButton1()->click();
    EXPECT_EQ(clicked.result(), 2);

    TAboutBoxForm escaped(nullptr);
    escaped.show();
    escaped.reject();
    EXPECT_EQ(escaped.result(), 2);

    TAboutBoxForm closed(nullptr);
    closed.show();
    closed.close();
    EXPECT_EQ(closed.result(), 2);
}

} // namespace
