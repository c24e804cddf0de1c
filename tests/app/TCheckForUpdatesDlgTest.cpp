/*
 * Drives the check-for-updates dialog against a loopback HTTPS server whose certificate is trusted
 * for each test. The tests cover the SOAP call for the latest version, the refusal of malformed or
 * unsafe replies, and the download of the installer into the documents folder before it is handed
 * to the desktop. Helpers build replies, pad them to exact sizes, produce repeatable installer
 * bytes and pump events until a condition holds. Parameterised suites run the same steps over
 * tables of refused replies, transfer shapes, names planted before a download and failed
 * downloads. Message boxes are checked through the fixture's Boxes list, and desktop opening
 * through the opener log.
 */
#include "app/TCheckForUpdatesDlg.h"

#include "app/ClientSvcs2Soap.h"
#include "app/THTMLStaticText.h"
#include "engine/base/AppIdentity.h"
#include "tests/app/DesktopOpenerLog.h"
#include "tests/app/LoopbackHttpsServer.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/app/ModalDriver.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QXmlStreamReader>

#include <functional>

#include <sys/stat.h>

namespace {

// The service call is posted here. Installer files are requested from the same server below
// s_installerFolder.
const QByteArray s_servicePath = "/fvwClientSvcs/ClientSvcs2.asmx";
const QByteArray s_installerFolder = "/fvw/Installations/";
// The three error texts a notification can carry; tests compare them whole.
const QString s_strNoInformation =
    QStringLiteral("Error: Unable to get latest version information.<BR>Please try again later.");
const QString s_strDownloadFailed =
    QStringLiteral("Error: Download Failed.<BR>Please try again later.");
const QString s_strConnectionFailed =
    QStringLiteral("Error: Connection Failed.<BR>Please try again later.");

// The service's answer as a server of that kind writes it.
QByteArray SoapReply(const QString &strProduct, const QString &strVersion, const QString &strYear,
    const QString &strMonth, const QString &strDay, const QString &strPath)
{
    // Writes one element with its value HTML-escaped, so a value containing angle brackets stays
    // text instead of becoming markup.
    const auto element = [](const char *pszName, const QString &strValue) {
        return QStringLiteral("<%1>%2</%1>")
            .arg(QString::fromLatin1(pszName), strValue.toHtmlEscaped());
    };
    // The response element declares the service namespace as default, so the fields inside it are
    // in that namespace too. The AnswerInAnotherNamespace row swaps only this URI.
    return (
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                       "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                       "<soap:Body><GetLatestVersionInfoResponse "
                       "xmlns=\"http://www.ferrovaleworks.example/fvwClientSvcs/\">")
        + element("strProductName", strProduct) + element("strVersion", strVersion)
        + element("nYear", strYear) + element("nMonth", strMonth) + element("nDay", strDay)
        + element("strPath", strPath)
        + QStringLiteral("</GetLatestVersionInfoResponse></soap:Body></soap:Envelope>"))
        .toUtf8();
}

// Numbers are written as decimal text. SoapReply is called directly where a field must be empty or
// not a number.
QByteArray Reply(const QString &strVersion, int nYear, int nMonth, int nDay,
    const QString &strPath = QStringLiteral("KorvantelSetup-3.3.0.exe"))
{
    return SoapReply(QStringLiteral("Korvantel CD Recorder"), strVersion, QString::number(nYear),
        QString::number(nMonth), QString::number(nDay), strPath);
}

// The reply grown to exactly nBytes by an element the dialog does not read.
QByteArray Padded(QByteArray soap, qsizetype nBytes)
{
    const QByteArray end = "</GetLatestVersionInfoResponse>";
    const QByteArray open = "<strNotes>";
    const QByteArray close = "</strNotes>";
    // open is 10 bytes and close is 11. A 2000-byte reply padded to 65536 therefore gets 65536 -
    // 2000 - 21 = 63515 filler bytes, making the result exactly nBytes long.
    const qsizetype nFill = nBytes - soap.size() - open.size() - close.size();
    // Inserted just before the closing tag of the response element, so the filler sits among the
    // fields and the envelope stays well formed.
    soap.insert(soap.indexOf(end), open + QByteArray(nFill, 'x') + close);
    return soap;
}

// Handles events until the condition holds; false when it did not within 20 s.
bool WaitFor(const std::function<bool()> &fnCondition)
{
    // One deadline covers the whole wait. Each round handles events for at most 20 ms, so the
    // condition is rechecked about that often.
    const QDeadlineTimer deadline(20000);
    while (!fnCondition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Bytes without repeating patterns.
QByteArray Installer(int nBytes)
{
    QByteArray bytes;
    // The seed is fixed, so two calls with the same count give identical bytes. Tests compare a
    // saved file against a second call.
    std::uint32_t nState = 12345;
    for (int i = 0; i < nBytes; ++i) {
        // A 32-bit linear congruential step that wraps by unsigned overflow. Only the top byte is
        // kept, because the low bits of such a generator repeat after a short period.
        nState = nState * 1103515245U + 12345U;
        bytes.append(static_cast<char>(nState >> 24));
    }
    return bytes;
}

// Adds to the main-window fixture an HTTPS server, trust in its certificate and a documents folder
// for the download.
class TCheckForUpdatesDlgTest : public MainWindowFixture
{
protected:
    // One certificate for the whole suite, shared by every test's server and trust.
    static void SetUpTestSuite()
    {
        s_identity = std::make_unique<TestCertificate>(TestCertificate::Make());
    }
    static void TearDownTestSuite() { s_identity.reset(); }

    // Order: the identity, then the documents folder, then trust in the shared certificate, then a
    // server presenting that certificate.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        InitAppIdentity();
        m_strDocuments = MakeDocuments();
        m_pTrust = std::make_unique<TrustedCertificate>(s_identity->certificate);
        m_pServer = std::make_unique<LoopbackHttpsServer>(*s_identity);
    }
    // Undoes SetUp in reverse: the server first, then the trust, then the base fixture.
    void TearDown() override
    {
        m_pServer.reset();
        m_pTrust.reset();
        MainWindowFixture::TearDown();
    }

    // Without a length the reply ends where the server closes the connection.
    void ServeReply(const QByteArray &soap, int nStatus = 200, bool bLength = true)
    {
        // With bLength set, the helper builds the reply. Otherwise the head is written here with
        // Connection: close and no Content-Length.
        m_pServer->SetResponse(s_servicePath,
            { bLength ? LoopbackHttpsServer::HttpResponse(nStatus, "text/xml; charset=utf-8", soap)
                      : "HTTP/1.1 " + QByteArray::number(nStatus)
                        + " Status\r\nContent-Type: text/xml; charset=utf-8\r\n"
                          "Connection: close\r\n\r\n"
                        + soap });
    }
    [[nodiscard]] QString ServiceUrl() const
    {
        return m_pServer->Url(QString::fromLatin1(s_servicePath));
    }

    [[nodiscard]] QStringList DocumentsEntries() const
    {
        // Hidden files are listed too, so a temporary or partial file left behind shows up in the
        // tests' comparisons.
        return QDir(m_strDocuments).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    [[nodiscard]] QByteArray Document(const QString &strName) const
    {
        QFile file(QDir(m_strDocuments).filePath(strName));
        // A missing file reads as the text <missing>, so comparing it with real content fails
        // instead of matching an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Runs the dialog modally on the server; fnAct acts on it once it is up and must not end it
    // unless it means to. Returns the dialog's result.
    int Run(TCheckForUpdatesDlg &dialog, const std::function<void(TCheckForUpdatesDlg &)> &fnAct)
    {
        // Registered before exec, because exec blocks until the dialog ends. The action runs once
        // the dialog is modal.
        WhenModal<TCheckForUpdatesDlg>(fnAct);
        return dialog.exec();
    }

    inline static std::unique_ptr<TestCertificate> s_identity;
    std::unique_ptr<TrustedCertificate> m_pTrust;
    std::unique_ptr<LoopbackHttpsServer> m_pServer;
    QString m_strDocuments;
    // Records what the dialog asks the desktop to open. Setting bOpens to false makes the opening
    // fail.
    DesktopOpenerLog m_opener;
};

TEST_F(TCheckForUpdatesDlgTest, AReplyOfTheReleaseDaySaysLatestAndTheCallIsSoap)
{
    // Dated the same day as the release date, with a version above the current one. The answer is
    // still 'latest', so the date alone decides.
    ServeReply(Reply(QStringLiteral("9.9.9"), 2005, 11, 3));
    TCheckForUpdatesDlg dialog(nullptr, ServiceUrl());
    EXPECT_EQ(dialog.WizardPages()->currentIndex(), 0);
    // Called directly: the check has finished by the time this call returns, since the page index
    // is read right after it.
    dialog.CheckForUpdatesClick();
    EXPECT_EQ(dialog.WizardPages()->currentIndex(), 1);
    EXPECT_EQ(dialog.staticUpdateStatus()->HTMLText(),
        QStringLiteral(
            "<P align=\"center\"><b>The current version is the latest version.</b></P>"));
    EXPECT_TRUE(dialog.DownloadAndInstall()->isHidden());
    // The check button stays disabled after a check, and exactly one request reaches the server.
    EXPECT_FALSE(dialog.CheckForUpdates()->isEnabled());
    EXPECT_TRUE(Boxes().empty());

    ASSERT_EQ(m_pServer->Requests().size(), 1U);
    const LoopbackHttpsServer::Request &request = m_pServer->Requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, s_servicePath);
    EXPECT_EQ(request.headers.value("soapaction"),
        "\"http://www.ferrovaleworks.example/fvwClientSvcs/GetLatestVersionInfo\"");
    EXPECT_EQ(request.headers.value("content-type"), "text/xml; charset=utf-8");
    // Envelope > Body > GetLatestVersionInfo > nProductID 0, each in its namespace.
    QXmlStreamReader reader(request.body);
    QStringList vPath;
    QString strProductID;
    while (reader.readNextStartElement()) {
        vPath << reader.namespaceUri().toString() + QLatin1Char('|') + reader.name().toString();
        if (reader.name() == u"nProductID") {
            strProductID = reader.readElementText();
            break;
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(vPath,
        QStringList({ QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/|Envelope"),
            QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/|Body"),
            QStringLiteral("http://www.ferrovaleworks.example/fvwClientSvcs/|GetLatestVersionInfo"),
            QStringLiteral("http://www.ferrovaleworks.example/fvwClientSvcs/|nProductID") }));
    EXPECT_EQ(strProductID, QStringLiteral("0"));
}

TEST_F(TCheckForUpdatesDlgTest, ALaterDateOffersTheDownloadWhateverTheVersionSays)
{
    // The version is lower than the current one and contains markup; the date is a day after the
    // release date; the path contains a space. The offer is made on the date alone, the version is
    // shown escaped, and the space becomes %20 in the download URL below the installer folder.
    ServeReply(Reply(QStringLiteral("1.0 <beta>"), 2005, 11, 4, QStringLiteral("Setup 3.3.deb")));
    TCheckForUpdatesDlg dialog(nullptr, ServiceUrl());
    dialog.CheckForUpdatesClick();
    EXPECT_EQ(dialog.WizardPages()->currentIndex(), 1);
    const QString strStatus = dialog.staticUpdateStatus()->HTMLText();
    EXPECT_TRUE(strStatus.startsWith(QStringLiteral(
        "<P align=\"center\"><b>An update is available that is newer than the current "
        "version.</b><br>New Version: 1.0 &lt;beta&gt;<br>Release Date: ")))
        << strStatus.toStdString();
    EXPECT_TRUE(strStatus.contains(QStringLiteral("2005"))) << strStatus.toStdString();
    EXPECT_FALSE(dialog.DownloadAndInstall()->isHidden());
    EXPECT_EQ(dialog.DownloadUrl(),
        QUrl(m_pServer->Url(QStringLiteral("/fvw/Installations/Setup%203.3.deb"))));
    EXPECT_TRUE(Boxes().empty());
}

// One row of the refused-reply table: the body, the HTTP status, and whether the reply carries a
// length.
struct RefusedReply
{
    const char *pszName;
    QByteArray soap;
    int nStatus = 200;
    bool bLength = true;
};

class TCheckForUpdatesRefusedTest : public TCheckForUpdatesDlgTest,
                                    public ::testing::WithParamInterface<RefusedReply>
{ };

// Each of these gives the notification and leaves the dialog on its first page with the button
// disabled; nothing is downloaded.
TEST_P(TCheckForUpdatesRefusedTest, GivesTheNotification)
{
    ServeReply(GetParam().soap, GetParam().nStatus, GetParam().bLength);
    TCheckForUpdatesDlg dialog(nullptr, ServiceUrl());
    dialog.CheckForUpdatesClick();
    EXPECT_EQ(m_pServer->Requests().size(), 1U);
    ASSERT_EQ(Boxes().size(), 1U);
    EXPECT_EQ(Boxes()[0].strHtml, s_strNoInformation);
    EXPECT_EQ(Boxes()[0].strCaption, QStringLiteral("Notification"));
    EXPECT_EQ(Boxes()[0].pOwner, &dialog);
    EXPECT_EQ(dialog.WizardPages()->currentIndex(), 0);
    EXPECT_FALSE(dialog.CheckForUpdates()->isEnabled());
    // An invalid URL means no download address was kept from the refused reply.
    EXPECT_FALSE(dialog.DownloadUrl().isValid());
}

const QString s_strProduct = QStringLiteral("Korvantel CD Recorder");
const QString s_strVersion = QStringLiteral("3.3.0");
// 256 characters, one more than the 255-character fields that AReplyAtTheLimitsIsRead accepts.
const QString s_strLongerThanALine(256, QLatin1Char('9'));
// One byte past the 65536 bytes that AReplyAtTheLimitsIsRead shows are still read.
constexpr qsizetype s_nOverLimit = 64 * 1024 + 1;

// The rows fall into groups: a missing product name; a path that is not a bare file name; a date
// that is missing, impossible or not numeric; a fault, an HTTP error, a non-XML body or a body cut
// off mid-document; a reply over 64 KiB, with or without a length; a field of 256 characters; and
// the right elements in another namespace. The last lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(Replies, TCheckForUpdatesRefusedTest,
    ::testing::Values(RefusedReply { "EmptyProductName",
                          SoapReply({}, s_strVersion, "2006", "1", "1", "KorvantelSetup.exe") },
        RefusedReply { "PathUpwards", Reply(s_strVersion, 2006, 1, 1, "../KorvantelSetup.exe") },
        RefusedReply {
            "PathWithFolder", Reply(s_strVersion, 2006, 1, 1, "new/KorvantelSetup.exe") },
        RefusedReply { "PathWithBackslash", Reply(s_strVersion, 2006, 1, 1, "new\\Setup.exe") },
        RefusedReply { "AbsolutePath", Reply(s_strVersion, 2006, 1, 1, "/etc/cron.d/job") },
        RefusedReply { "EmptyPath", Reply(s_strVersion, 2006, 1, 1, "") },
        RefusedReply { "DotDot", Reply(s_strVersion, 2006, 1, 1, "..") },
        RefusedReply { "DayThatDoesNotExist", Reply(s_strVersion, 2006, 2, 30) },
        RefusedReply { "MonthThirteen", Reply(s_strVersion, 2006, 13, 1) },
        RefusedReply { "NoDateAtAll",
            SoapReply(s_strProduct, s_strVersion, "0", "0", "0", "KorvantelSetup.exe") },
        RefusedReply { "YearNotANumber",
            SoapReply(s_strProduct, s_strVersion, "MMVI", "1", "1", "KorvantelSetup.exe") },
        RefusedReply { "SoapFault",
            "<?xml version=\"1.0\"?><soap:Envelope "
            "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
            "<faultcode>soap:Server</faultcode><faultstring>down</faultstring></soap:Fault>"
            "</soap:Body></soap:Envelope>",
            500 },
        RefusedReply { "HttpError", Reply(s_strVersion, 2006, 1, 1), 503 },
        RefusedReply { "NotXml", "Service Unavailable" },
        RefusedReply { "CutShort", Reply(s_strVersion, 2006, 1, 1).left(300) },
        RefusedReply { "LargerThan64KiB", Padded(Reply(s_strVersion, 2006, 1, 1), s_nOverLimit) },
        RefusedReply { "LargerThan64KiBWithoutLength",
            Padded(Reply(s_strVersion, 2006, 1, 1), 1024 * 1024), 200, false },
        RefusedReply { "VersionLongerThanALine", Reply(s_strLongerThanALine, 2006, 1, 1) },
        RefusedReply { "ProductNameLongerThanALine",
            SoapReply(s_strLongerThanALine, s_strVersion, "2006", "1", "1", "Setup.exe") },
        RefusedReply { "PathLongerThanALine",
            Reply(s_strVersion, 2006, 1, 1, s_strLongerThanALine + QStringLiteral(".exe")) },
        RefusedReply { "AnswerInAnotherNamespace",
            Reply(s_strVersion, 2006, 1, 1)
                .replace("http://www.ferrovaleworks.example/fvwClientSvcs/",
                    "http://elsewhere.example/") }),
    [](const ::testing::TestParamInfo<RefusedReply> &row) { return row.param.pszName; });

// A reply of exactly 64 KiB with fields of a full line is still an answer.
TEST_F(TCheckForUpdatesDlgTest, AReplyAtTheLimitsIsRead)
{
    // Both fields are 255 characters: the version directly, the path as 251 letters plus '.exe'.
    // The padding makes the whole body exactly 65536 bytes.
    const QString strVersion(255, QLatin1Char('7'));
    const QString strPath = QString(251, QLatin1Char('s')) + QStringLiteral(".exe");
    ServeReply(Padded(Reply(strVersion, 2006, 1, 1, strPath), 64 * 1024));
    TCheckForUpdatesDlg dialog(nullptr, ServiceUrl());
    dialog.CheckForUpdatesClick();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(dialog.WizardPages()->currentIndex(), 1);
    EXPECT_TRUE(dialog.staticUpdateStatus()->HTMLText().contains(
        QStringLiteral("New Version: ") + strVersion + QStringLiteral("<br>")));
    EXPECT_TRUE(dialog.DownloadUrl().path().endsWith(strPath));
}

// The bytes keep coming, never long apart, but the reply would end only after the timeout.
TEST_F(TCheckForUpdatesDlgTest, AReplyStillTricklingInAtTheTimeoutGivesTheNotification)
{
    const QByteArray whole =
        LoopbackHttpsServer::HttpResponse(200, "text/xml", Reply(s_strVersion, 2006, 1, 1));
    // The constructor's third argument lowers the dialog's timeout to 1000 ms.
    constexpr int nTimeoutMs = 1000;
    constexpr int nDripMs = 200;
    constexpr qsizetype nDripped = 20; // four times the timeout
    // All but the last 20 bytes go out at once, and the rest drips 200 ms apart. Every gap is
    // shorter than the 1000 ms timeout, so only a limit on the whole reply, not on silence between
    // bytes, can end the wait.
    m_pServer->SetResponse(
        s_servicePath, { whole.chopped(nDripped), false, whole.right(nDripped), nDripMs });
    TCheckForUpdatesDlg dialog(nullptr, ServiceUrl(), nTimeoutMs);
    dialog.CheckForUpdatesClick();
    EXPECT_EQ(m_pServer->Requests().size(), 1U);
    ASSERT_EQ(Boxes().size(), 1U);
    EXPECT_EQ(Boxes()[0].strHtml, s_strNoInformation);
    EXPECT_EQ(dialog.WizardPages()->currentIndex(), 0);
    EXPECT_FALSE(dialog.DownloadUrl().isValid());
}

TEST_F(TCheckForUpdatesDlgTest, AServerThatIsNotTrustedIsNotAsked)
{
    // A second server whose certificate nobody vouches for.
    const TestCertificate stranger = TestCertificate::Make();
    LoopbackHttpsServer untrusted(stranger);
    untrusted.SetResponse(s_servicePath,
        { LoopbackHttpsServer::HttpResponse(200, "text/xml", Reply(s_strVersion, 2006, 1, 1)) });
    TCheckForUpdatesDlg dialog(nullptr, untrusted.Url(QString::fromLatin1(s_servicePath)));
    dialog.CheckForUpdatesClick();
    // The server records no request, and the user sees the same notification as for a bad reply.
    EXPECT_TRUE(untrusted.Requests().empty());
    ASSERT_EQ(Boxes().size(), 1U);
    EXPECT_EQ(Boxes()[0].strHtml, s_strNoInformation);
}

TEST_F(TCheckForUpdatesDlgTest, PlainHttpIsNeverUsed)
{
    ServeReply(Reply(s_strVersion, 2006, 1, 1));
    QString strPlain = ServiceUrl();
    // Only the scheme is changed to http. The address otherwise points at the live server, which
    // records no request.
    strPlain.replace(QStringLiteral("https://"), QStringLiteral("http://"));
    TCheckForUpdatesDlg dialog(nullptr, strPlain);
    dialog.CheckForUpdatesClick();
    EXPECT_TRUE(m_pServer->Requests().empty());
    ASSERT_EQ(Boxes().size(), 1U);
    EXPECT_EQ(Boxes()[0].strHtml, s_strNoInformation);
}

TEST_F(TCheckForUpdatesDlgTest, TheAddressComesFromTheArgumentThenTheEnvironmentThenTheDefault)
{
    // Saved here and restored at the end, so later tests see the environment as before.
    const QByteArray oldValue = qgetenv(TCheckForUpdatesDlg::s_szServiceVariable);
    qunsetenv(TCheckForUpdatesDlg::s_szServiceVariable);
    // With no argument and no variable set, the built-in default is used.
    EXPECT_EQ(TCheckForUpdatesDlg(nullptr).ServiceAddress(), ClientSvcs2Soap::s_strDefaultEndpoint);
    EXPECT_TRUE(ClientSvcs2Soap::s_strDefaultEndpoint.startsWith(QStringLiteral("https://")));
    qputenv(TCheckForUpdatesDlg::s_szServiceVariable, ServiceUrl().toUtf8());
    ServeReply(Reply(s_strVersion, 2005, 11, 3));
    {
        // Built with no address, so it picks up the variable set just above.
        TCheckForUpdatesDlg dialog(nullptr);
        EXPECT_EQ(dialog.ServiceAddress(), ServiceUrl());
        dialog.CheckForUpdatesClick();
        EXPECT_EQ(dialog.WizardPages()->currentIndex(), 1);
    }
    EXPECT_EQ(m_pServer->Requests().size(), 1U);
    // An explicit address wins even while the variable is set.
    EXPECT_EQ(
        TCheckForUpdatesDlg(nullptr, QStringLiteral("https://other.example/x")).ServiceAddress(),
        QStringLiteral("https://other.example/x"));
    if (oldValue.isNull())
        qunsetenv(TCheckForUpdatesDlg::s_szServiceVariable);
    else
        qputenv(TCheckForUpdatesDlg::s_szServiceVariable, oldValue);
}

TEST_F(TCheckForUpdatesDlgTest, TheInstallerNameKeepsOnlyTheOfferedExtension)
{
    // The result is the fixed base name plus the last suffix only: Setup.tar.gz keeps just .gz,
    // and a name with no dot gets no extension.
    const std::vector<std::pair<QString, QString>> vNames = {
        { QStringLiteral("KorvantelSetup-3.3.0.exe"), QStringLiteral("KorvantelInstaller.exe") },
        { QStringLiteral("korvantel_3.3.0_amd64.deb"), QStringLiteral("KorvantelInstaller.deb") },
        { QStringLiteral("setup"), QStringLiteral("KorvantelInstaller") },
        { QStringLiteral("Setup.tar.gz"), QStringLiteral("KorvantelInstaller.gz") },
    };
    for (const auto &[strOffered, strInstaller] : vNames)
        EXPECT_EQ(TCheckForUpdatesDlg::InstallerFileName(strOffered), strInstaller)
            << strOffered.toStdString();
}

// The download as the server sends it: with or without a length, in two parts.
struct DownloadRow
{
    const char *pszName;
    bool bLength;
    QString strFirstProgress;
    bool bBarVisible;
    int nFirstPercent;
};

class TCheckForUpdatesDownloadTest : public TCheckForUpdatesDlgTest,
                                     public ::testing::WithParamInterface<DownloadRow>
{ };

TEST_P(TCheckForUpdatesDownloadTest, ShowsProgressAndHandsTheCompleteFileToTheDesktop)
{
    const DownloadRow &row = GetParam();
    const QByteArray body = Installer(4000);
    ServeReply(Reply(s_strVersion, 2005, 11, 4, QStringLiteral("korvantel_3.3.0_amd64.deb")));
    // The head is written by hand so the Content-Length can be left out. Connection: close lets
    // the closed connection mark the end of the body.
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
        + (row.bLength ? "Content-Length: 4000\r\n" : QByteArray()) + "Connection: close\r\n\r\n";
    // Only the head and the first 1000 bytes go out at first. The rest waits until the action
    // sends it.
    m_pServer->SetResponse(
        s_installerFolder + "korvantel_3.3.0_amd64.deb", { head + body.left(1000), true });
    TCheckForUpdatesDlg dialog(nullptr, ServiceUrl());
    const int nResult = Run(dialog, [&](TCheckForUpdatesDlg &shown) {
        shown.CheckForUpdates()->click();
        ASSERT_EQ(shown.WizardPages()->currentIndex(), 1);
        shown.DownloadAndInstall()->click();
        EXPECT_EQ(shown.WizardPages()->currentIndex(), 2);
        // With a length, 1000 of 4000 bytes gives 25% and a visible bar. Without one, only the
        // count is shown and the bar stays hidden at 0.
        EXPECT_TRUE(WaitFor([&] { return shown.staticProgress()->text() == row.strFirstProgress; }))
            << shown.staticProgress()->text().toStdString();
        EXPECT_EQ(shown.ProgressBar()->isVisible(), row.bBarVisible);
        EXPECT_EQ(shown.ProgressBar()->value(), row.nFirstPercent);
        // Nothing carries the final name while the download runs.
        EXPECT_FALSE(DocumentsEntries().contains(QStringLiteral("KorvantelInstaller.deb")));
        // Sending the rest of the body and then closing the held connection ends the transfer. The
        // dialog then ends itself with result 1, which Run returns.
        m_pServer->SendMore(body.mid(1000));
        m_pServer->CloseHeld();
    });
    EXPECT_EQ(nResult, 1);
    EXPECT_EQ(DocumentsEntries(), QStringList({ QStringLiteral("KorvantelInstaller.deb") }));
    EXPECT_EQ(Document(QStringLiteral("KorvantelInstaller.deb")), body);
    const QString strPath = QDir(m_strDocuments).filePath(QStringLiteral("KorvantelInstaller.deb"));
    EXPECT_EQ(m_opener.vOpened, std::vector<QUrl>({ QUrl::fromLocalFile(strPath) }));
    EXPECT_FALSE(QFileInfo(strPath).isExecutable());
    EXPECT_TRUE(Boxes().empty());
    ASSERT_EQ(m_pServer->Requests().size(), 2U);
    EXPECT_EQ(m_pServer->Requests()[1].method, "GET");
    EXPECT_EQ(m_pServer->Requests()[1].headers.value("from"), "Korvantel");
}

INSTANTIATE_TEST_SUITE_P(Transfers, TCheckForUpdatesDownloadTest,
    ::testing::Values(DownloadRow { "WithLength", true, "Received 1000 of 4000 bytes", true, 25 },
        DownloadRow { "WithoutLength", false, "Received 1000 bytes", false, 0 }),
    [](const ::testing::TestParamInfo<DownloadRow> &row) { return row.param.pszName; });

TEST_F(TCheckForUpdatesDlgTest, ClosingDuringTheDownloadLeavesTheOldFileAlone)
{
    {
        QFile old(QDir(m_strDocuments).filePath(QStringLiteral("KorvantelInstaller.exe")));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older installer");
    }
    ServeReply(Reply(s_strVersion, 2006, 1, 1));
    // chopped(2000) drops the last 2000 body bytes, so 2000 of the 4000 arrive. The connection
    // stays open, so the download is still running when Cancel is clicked.
    m_pServer->SetResponse(s_installerFolder + "KorvantelSetup-3.3.0.exe",
        { LoopbackHttpsServer::HttpResponse(200, "application/octet-stream", Installer(4000))
                .chopped(2000),
            true });
    TCheckForUpdatesDlg dialog(nullptr, ServiceUrl());
    const int nResult = Run(dialog, [&](TCheckForUpdatesDlg &shown) {
        shown.CheckForUpdates()->click();
        shown.DownloadAndInstall()->click();
        EXPECT_TRUE(WaitFor([&] {
            return shown.staticProgress()->text().startsWith(QStringLiteral("Received 2000 of"));
        })) << shown.staticProgress()->text().toStdString();
        shown.Cancel()->click();
    });
    EXPECT_EQ(nResult, 2);
    // Only the older file remains, unchanged. The cancelled download neither replaced it nor left
    // anything else behind.
    EXPECT_EQ(DocumentsEntries(), QStringList({ QStringLiteral("KorvantelInstaller.exe") }));
    EXPECT_EQ(Document(QStringLiteral("KorvantelInstaller.exe")), "an older installer");
    EXPECT_TRUE(m_opener.vOpened.empty());
    EXPECT_TRUE(Boxes().empty());
}

// What may stand at the installer's name before the download.
struct PlantedRow
{
    const char *pszName;
    std::function<void(const QString &strInstaller, const QString &strOutside)> fnPlant;
};

class TCheckForUpdatesPlantedTest : public TCheckForUpdatesDlgTest,
                                    public ::testing::WithParamInterface<PlantedRow>
{ };

// Nothing is fetched or written, neither at the name nor where a link points.
TEST_P(TCheckForUpdatesPlantedTest, IsRefusedAndNothingIsWritten)
{
    // A separate folder holds the file a planted link points at, so any write through the link
    // would show up as changed content there.
    TempDir outside;
    const QString strOutside = QString::fromStdString(outside.file("victim"));
    {
        QFile victim(strOutside);
        ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
        victim.write("precious");
    }
    const QString strInstaller =
        QDir(m_strDocuments).filePath(QStringLiteral("KorvantelInstaller.exe"));
    GetParam().fnPlant(strInstaller, strOutside);
    const QStringList vBefore = DocumentsEntries();
    ServeReply(Reply(s_strVersion, 2006, 1, 1));
    m_pServer->SetResponse(s_installerFolder + "KorvantelSetup-3.3.0.exe",
        { LoopbackHttpsServer::HttpResponse(200, "application/octet-stream", Installer(100)) });
    TCheckForUpdatesDlg dialog(nullptr, ServiceUrl());
    const int nResult = Run(dialog, [&](TCheckForUpdatesDlg &shown) {
        shown.CheckForUpdates()->click();
        shown.DownloadAndInstall()->click();
        // The refusal shows a box before anything is fetched; the action waits for that box, then
        // cancels.
        EXPECT_TRUE(WaitFor([&] { return !Boxes().empty(); }));
        shown.Cancel()->click();
    });
    EXPECT_EQ(nResult, 2);
    ASSERT_EQ(Boxes().size(), 1U);
    EXPECT_EQ(Boxes()[0].strHtml,
        QStringLiteral("Error: The update cannot be saved as<BR><BR>") + strInstaller
            + QStringLiteral("<BR><BR>because that name is a link or not a regular file."));
    // One request only, the service call, so the installer was never fetched.
    EXPECT_EQ(m_pServer->Requests().size(), 1U);
    EXPECT_EQ(DocumentsEntries(), vBefore);
    EXPECT_EQ(QDir(QString::fromStdString(outside.path().string())).entryList(QDir::Files),
        QStringList({ QStringLiteral("victim") }));
    QFile victim(strOutside);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), "precious");
    EXPECT_TRUE(m_opener.vOpened.empty());
}

// The four plantings are a link to an existing file, a link to a name that does not exist yet, a
// folder and a FIFO. Opening a FIFO for writing would block until a reader appears.
INSTANTIATE_TEST_SUITE_P(Names, TCheckForUpdatesPlantedTest,
    ::testing::Values(PlantedRow { "LinkToAFile",
                          [](const QString &strInstaller, const QString &strOutside) {
                              ASSERT_TRUE(QFile::link(strOutside, strInstaller));
                          } },
        PlantedRow { "LinkToNothing",
            [](const QString &strInstaller, const QString &strOutside) {
                ASSERT_TRUE(QFile::link(strOutside + QStringLiteral(".new"), strInstaller));
            } },
        PlantedRow { "Folder",
            [](const QString &strInstaller, const QString &) {
                ASSERT_TRUE(QDir().mkdir(strInstaller));
            } },
        PlantedRow { "Fifo",
            [](const QString &strInstaller, const QString &) {
                ASSERT_EQ(::mkfifo(QFile::encodeName(strInstaller).constData(), 0600), 0);
            } }),
    [](const ::testing::TestParamInfo<PlantedRow> &row) { return row.param.pszName; });

// A whole response for the installer request that must count as a failed download.
struct FailedDownloadRow
{
    const char *pszName;
    QByteArray response;
};

class TCheckForUpdatesFailedDownloadTest : public TCheckForUpdatesDlgTest,
                                           public ::testing::WithParamInterface<FailedDownloadRow>
{ };

TEST_P(TCheckForUpdatesFailedDownloadTest, SaysSoAndLeavesNoFile)
{
    ServeReply(Reply(s_strVersion, 2006, 1, 1));
    m_pServer->SetResponse(s_installerFolder + "KorvantelSetup-3.3.0.exe", { GetParam().response });
    TCheckForUpdatesDlg dialog(nullptr, ServiceUrl());
    const int nResult = Run(dialog, [&](TCheckForUpdatesDlg &shown) {
        shown.CheckForUpdates()->click();
        shown.DownloadAndInstall()->click();
        EXPECT_TRUE(WaitFor([&] { return !Boxes().empty(); }));
        // The box appears while the dialog is still on the download page.
        EXPECT_EQ(shown.WizardPages()->currentIndex(), 2);
        shown.Cancel()->click();
    });
    EXPECT_EQ(nResult, 2);
    ASSERT_EQ(Boxes().size(), 1U);
    EXPECT_EQ(Boxes()[0].strHtml, s_strDownloadFailed);
    EXPECT_TRUE(DocumentsEntries().isEmpty()) << DocumentsEntries().join(' ').toStdString();
    EXPECT_TRUE(m_opener.vOpened.empty());
}

// Two failures: a 404, and a 200 whose body stops 1500 bytes short of 4000 when the connection
// closes. In both cases no file, partial or final, is left.
INSTANTIATE_TEST_SUITE_P(Responses, TCheckForUpdatesFailedDownloadTest,
    ::testing::Values(FailedDownloadRow { "NotFound",
                          LoopbackHttpsServer::HttpResponse(404, "text/plain", "gone") },
        FailedDownloadRow { "CutShort",
            LoopbackHttpsServer::HttpResponse(200, "application/octet-stream", Installer(4000))
                .chopped(1500) }),
    [](const ::testing::TestParamInfo<FailedDownloadRow> &row) { return row.param.pszName; });

TEST_F(TCheckForUpdatesDlgTest, ARefusedConnectionSaysConnectionFailed)
{
    ServeReply(Reply(s_strVersion, 2006, 1, 1));
    TCheckForUpdatesDlg dialog(nullptr, ServiceUrl());
    dialog.CheckForUpdatesClick();
    ASSERT_EQ(dialog.WizardPages()->currentIndex(), 1);
    // The check is already done and the dialog is on page 1. Dropping the server makes the
    // download's connection be refused, which gives a text distinct from a failed download.
    m_pServer.reset(); // nobody listens on that port any more
    const int nResult = Run(dialog, [&](TCheckForUpdatesDlg &shown) {
        shown.DownloadAndInstall()->click();
        EXPECT_TRUE(WaitFor([&] { return !Boxes().empty(); }));
        shown.Cancel()->click();
    });
    EXPECT_EQ(nResult, 2);
    ASSERT_EQ(Boxes().size(), 1U);
    EXPECT_EQ(Boxes()[0].strHtml, s_strConnectionFailed);
    EXPECT_TRUE(DocumentsEntries().isEmpty());
}

// The main window closes once the installer has been handed over, even when the desktop could
// not open it.
TEST_F(TCheckForUpdatesDlgTest, AnInstalledUpdateClosesTheMainWindow)
{
    AddCard(L"Card A", { L"Microphone" });
    ServeReply(Reply(s_strVersion, 2006, 1, 1));
    m_pServer->SetResponse(s_installerFolder + "KorvantelSetup-3.3.0.exe",
        { LoopbackHttpsServer::HttpResponse(200, "application/octet-stream", Installer(100)) });
    const QByteArray oldValue = qgetenv(TCheckForUpdatesDlg::s_szServiceVariable);
    qputenv(TCheckForUpdatesDlg::s_szServiceVariable, ServiceUrl().toUtf8());
    // The desktop is made to fail to open the installer; the main window must close anyway.
    m_opener.bOpens = false;
    TMainWindow &window = Create();
    window.show();
    bool bClosed = false;
    QObject::connect(&window, &TMainWindow::Closed, [&] { bClosed = true; });
    // Queued before the menu action, because triggering the action runs the dialog modally and
    // returns only when the dialog ends.
    WhenModal<TCheckForUpdatesDlg>([](TCheckForUpdatesDlg &shown) {
        shown.CheckForUpdates()->click();
        shown.DownloadAndInstall()->click();
    });
    window.findChild<QAction *>(QStringLiteral("menuCheckForUpdates"))->trigger();
    EXPECT_TRUE(bClosed);
    EXPECT_EQ(Document(QStringLiteral("KorvantelInstaller.exe")), Installer(100));
    // One open attempt is recorded even though it failed.
    EXPECT_EQ(m_opener.vOpened.size(), 1U);
    if (oldValue.isNull())
        qunsetenv(TCheckForUpdatesDlg::s_szServiceVariable);
    else
        qputenv(TCheckForUpdatesDlg::s_szServiceVariable, oldValue);
}

} // namespace
