/*
 * Runs the update check as a three-page wizard. The first button calls the update service
 * synchronously, checks the answer and shows page 1 with the result. When the offered release is
 * newer, a second button downloads the installer into a QSaveFile while page 2 shows progress.
 * After a successful, committed download the file is handed to the desktop and the dialog ends
 * with 1. Close, Esc and the destructor all go through StopDownload, which aborts any transfer and
 * discards the partial file; m_pDownload and m_pInstaller are set together while a transfer runs.
 */
#include "app/TCheckForUpdatesDlg.h"

#include "app/ClientSvcs2Soap.h"
#include "app/DesktopOpener.h"
#include "app/THTMLStaticText.h"
#include "engine/base/FormLook.h"
#include "engine/base/ModalResults.h"
#include "engine/base/TAppRegistry.h"
#include "engine/base/UtilFuncsFolders.h"
#include "engine/base/UtilFuncsMessageBoxes.h"
#include "engine/base/ZUtilFuncs.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <utility>

#include <system_error>

namespace {

constexpr int s_nInstalledResult = 1;
constexpr int s_nTextWidth = 320;
constexpr int s_nProductID = 0;
// Joined to the root of the service's address: an offered "Setup.exe" is fetched from
// /fvw/Installations/Setup.exe with the service's scheme and host.
const QString s_strInstallerFolder = QStringLiteral("/fvw/Installations/");
const QString s_strInstallerBaseName = QStringLiteral("KorvantelInstaller");
const QString s_strNoInformation =
    QStringLiteral("Error: Unable to get latest version information.<BR>Please try again later.");
const QString s_strConnectionFailed =
    QStringLiteral("Error: Connection Failed.<BR>Please try again later.");
const QString s_strDownloadFailed =
    QStringLiteral("Error: Download Failed.<BR>Please try again later.");

// The save would follow a link, and a special file is no place for an installer: only a new
// name or a regular file is replaced.
bool IsReplaceableFile(const QString &strPath)
{
    // The error_code overload does not throw. symlink_status looks at a link itself rather than
    // its target, and a failure other than a missing file gives a type that is neither, so the
    // name is refused.
    std::error_code error;
    const std::filesystem::file_status status =
        std::filesystem::symlink_status(QFile::encodeName(strPath).toStdString(), error);
    return status.type() == std::filesystem::file_type::not_found
        || status.type() == std::filesystem::file_type::regular;
}

QString ChosenServiceAddress(QString strAddress)
{
    // Order of choice: the given address, then the environment variable, then the built-in
    // default.
    if (strAddress.isEmpty())
        strAddress = qEnvironmentVariable(TCheckForUpdatesDlg::s_szServiceVariable);
    return strAddress.isEmpty() ? ClientSvcs2Soap::s_strDefaultEndpoint : strAddress;
}

QWidget *NewPage(QStackedWidget *pPages, const QString &strName)
{
    auto *pPage = new QWidget(pPages);
    pPage->setObjectName(strName);
    pPages->addWidget(pPage);
    return pPage;
}

THTMLStaticText *NewHtmlText(QWidget *pOwner, const QString &strName)
{
    auto *pText = new THTMLStaticText(pOwner);
    pText->setObjectName(strName);
    pText->SetTextWidth(s_nTextWidth);
    return pText;
}

} // namespace

TCheckForUpdatesDlg::TCheckForUpdatesDlg(
    QWidget *pOwner, QString strServiceAddress, int nServiceTimeoutMs)
    : QDialog(pOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_strServiceAddress(ChosenServiceAddress(std::move(strServiceAddress)))
    , m_nServiceTimeoutMs(nServiceTimeoutMs)
    , m_pNetwork(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("CheckForUpdatesDlg"));
    setWindowTitle(QStringLiteral("Check For Updates"));
    FormLook::ApplyFormLook(this);

    m_pHtmlStatus = NewHtmlText(this, QStringLiteral("HTMLStatus"));
    m_pHtmlStatus->SetHTMLText(QStringLiteral("<P align=\"center\"><b>")
        + TAppRegistry::GetProductName().toHtmlEscaped() + QStringLiteral("</b><br>")
        + QStringLiteral("Current Version: ") + TAppRegistry::GetVersionText().toHtmlEscaped()
        + QStringLiteral("<br>") + QStringLiteral("Release Date: ")
        + ZUtilFuncs::DateToText(TAppRegistry::GetReleaseDate()).toHtmlEscaped()
        + QStringLiteral("<br><br>") + QStringLiteral("</P>"));

    m_pWizardPages = new QStackedWidget(this);
    m_pWizardPages->setObjectName(QStringLiteral("WizardPages"));

    QWidget *pAskPage = NewPage(m_pWizardPages, QStringLiteral("CheckForUpdates"));
    THTMLStaticText *pAskText = NewHtmlText(pAskPage, QStringLiteral("staticCheckForUpdates"));
    pAskText->SetHTMLText(
        QStringLiteral("<P align=\"center\">Make sure your computer is connected to the "
                       "Internet<BR>and then click \"Check For Updates\".</P>"));
    m_pCheckForUpdates = FormLook::NewButton(
        pAskPage, QStringLiteral("Check For Updates"), QStringLiteral("CheckForUpdates"));
    connect(m_pCheckForUpdates, &QPushButton::clicked, this,
        &TCheckForUpdatesDlg::CheckForUpdatesClick);
    auto *pAskLayout = new QVBoxLayout(pAskPage);
    pAskLayout->addWidget(pAskText);
    pAskLayout->addWidget(m_pCheckForUpdates, 0, Qt::AlignHCenter);
    pAskLayout->addStretch();

    QWidget *pStatusPage = NewPage(m_pWizardPages, QStringLiteral("UpdateStatus"));
    m_pStaticUpdateStatus = NewHtmlText(pStatusPage, QStringLiteral("staticUpdateStatus"));
    m_pDownloadAndInstall = FormLook::NewButton(pStatusPage,
        QStringLiteral("Download And Install Update"), QStringLiteral("DownloadAndInstall"));
    connect(m_pDownloadAndInstall, &QPushButton::clicked, this,
        &TCheckForUpdatesDlg::DownloadAndInstallClick);
    auto *pStatusLayout = new QVBoxLayout(pStatusPage);
    pStatusLayout->addWidget(m_pStaticUpdateStatus);
    pStatusLayout->addWidget(m_pDownloadAndInstall, 0, Qt::AlignHCenter);
    pStatusLayout->addStretch();

    QWidget *pDownloadPage = NewPage(m_pWizardPages, QStringLiteral("DownloadUpdate"));
    m_pProgressBar = new QProgressBar(pDownloadPage);
    m_pProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    m_pProgressBar->setRange(0, 100);
    m_pProgressBar->setValue(0);
    m_pProgressBar->setFormat(QStringLiteral("%p%"));
    m_pStaticProgress = new QLabel(QStringLiteral("Received 0 bytes"), pDownloadPage);
    m_pStaticProgress->setObjectName(QStringLiteral("staticProgress"));
    m_pStaticProgress->setTextFormat(Qt::PlainText);
    auto *pDownloadLayout = new QVBoxLayout(pDownloadPage);
    pDownloadLayout->addWidget(m_pProgressBar);
    pDownloadLayout->addWidget(m_pStaticProgress);
    pDownloadLayout->addStretch();

    m_pCancel = FormLook::NewButton(this, QStringLiteral("Close"), QStringLiteral("Cancel"));
    connect(m_pCancel, &QPushButton::clicked, this, &TCheckForUpdatesDlg::CancelClick);

    auto *pLayout = new QVBoxLayout(this);
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
    pLayout->addWidget(m_pHtmlStatus);
    pLayout->addWidget(m_pWizardPages);
    pLayout->addLayout(FormLook::ButtonRow({ m_pCancel }));
    m_pWizardPages->setCurrentIndex(0);
}

TCheckForUpdatesDlg::~TCheckForUpdatesDlg()
{
    StopDownload();
}

bool TCheckForUpdatesDlg::IsAcceptedInstallerName(const QString &strName)
{
    // Refuses separators and ".." anywhere, so "Setup.exe" passes while "../x", "a\b" and even
    // "v1..2.exe" fail.
    if (strName.isEmpty() || strName.contains(QLatin1Char('/'))
        || strName.contains(QLatin1Char('\\')) || strName.contains(QStringLiteral("..")))
        return false;
    // Control characters below 0x20 and DEL are refused as well.
    return std::none_of(strName.cbegin(), strName.cend(),
        [](QChar character) { return character.unicode() < 0x20 || character.unicode() == 0x7f; });
}

QString TCheckForUpdatesDlg::InstallerFileName(const QString &strOfferedName)
{
    const qsizetype nDot = strOfferedName.lastIndexOf(QLatin1Char('.'));
    // Only the part from the last dot is kept. "Setup-2.1.exe" gives the base name plus ".exe",
    // and a name without a dot gives the base name alone.
    return s_strInstallerBaseName + (nDot < 0 ? QString() : strOfferedName.mid(nDot));
}

void TCheckForUpdatesDlg::CheckForUpdatesClick()
{
    m_pCheckForUpdates->setEnabled(false);
    // Draws the disabled button at once, since this handler does not return until the service
    // answers.
    m_pCheckForUpdates->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::unique_ptr<ClientSvcs2Soap> pService =
        GetClientSvcs2Soap(m_strServiceAddress, *m_pNetwork, m_nServiceTimeoutMs);
    // On failure the fields keep their earlier values, which stay empty and 0 until a check
    // succeeds.
    if (const auto reply = pService->GetLatestVersionInfo(s_nProductID)) {
        m_strProductName = reply->strProductName;
        m_strVersion = reply->strVersion;
        m_nYear = reply->nYear;
        m_nMonth = reply->nMonth;
        m_nDay = reply->nDay;
        m_strPath = reply->strPath;
    }
    QApplication::restoreOverrideCursor();

    // The offered path names a file in the installer folder, never a place of its own choice;
    // an impossible date is as unusable as no answer.
    const QDate dateReceived(m_nYear, m_nMonth, m_nDay);
    // A missing date field stays 0, which makes the date invalid, and so does month 2 day 30.
    if (m_strProductName.isEmpty() || !IsAcceptedInstallerName(m_strPath)
        || !dateReceived.isValid()) {
        Notify(s_strNoInformation);
        return;
    }
    const QString strOfferedName = m_strPath;
    // Resolving "/" keeps the service's scheme, host and port and drops its path.
    m_downloadUrl = pService->Endpoint().resolved(QUrl(QStringLiteral("/")));
    // DecodedMode makes a % or other special character in the name part of the path rather than an
    // escape.
    m_downloadUrl.setPath(s_strInstallerFolder + strOfferedName, QUrl::DecodedMode);
    m_strPath = m_downloadUrl.toString();
    m_strInstallerPath =
        QDir(UtilFuncs::GetMyDocumentsFolder()).filePath(InstallerFileName(strOfferedName));

    QString strStatus = QStringLiteral("<P align=\"center\">");
    // Only dates are compared, so a release on the same day as the installed one is not newer.
    const bool bNewer = dateReceived > TAppRegistry::GetReleaseDate().date();
    if (bNewer)
        strStatus +=
            QStringLiteral(
                "<b>An update is available that is newer than the current version.</b><br>")
            + QStringLiteral("New Version: ") + m_strVersion.toHtmlEscaped()
            + QStringLiteral("<br>") + QStringLiteral("Release Date: ")
            + ZUtilFuncs::DateToText(QDateTime(dateReceived, QTime(0, 0))).toHtmlEscaped();
    else
        strStatus += QStringLiteral("<b>The current version is the latest version.</b>");
    strStatus += QStringLiteral("</P>");
    m_pStaticUpdateStatus->SetHTMLText(strStatus);
    // The download button is offered only for a newer release.
    m_pDownloadAndInstall->setVisible(bNewer);
    m_pWizardPages->setCurrentIndex(1);
}

void TCheckForUpdatesDlg::DownloadAndInstallClick()
{
    if (m_pDownload || !m_downloadUrl.isValid())
        return;
    m_pWizardPages->setCurrentIndex(2);
    m_pProgressBar->setValue(0);
    m_nReceived = 0;
    if (!IsReplaceableFile(m_strInstallerPath)) {
        Notify(QStringLiteral("Error: The update cannot be saved as<BR><BR>")
            + m_strInstallerPath.toHtmlEscaped()
            + QStringLiteral("<BR><BR>because that name is a link or not a regular file."));
        return;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a cancelled
    // or failed download leaves any earlier file untouched.
    m_pInstaller = std::make_unique<QSaveFile>(m_strInstallerPath);
    if (!m_pInstaller->open(QIODevice::WriteOnly)) {
        m_pInstaller.reset();
        // A file that cannot be opened is reported as a failed download, and no request is sent.
        NMHTTPFailure();
        return;
    }
    QNetworkRequest request(m_downloadUrl);
    request.setRawHeader("From", "Korvantel");
    // The progress counts the bytes as sent, so no compression the network layer would undo.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(ClientSvcs2Soap::s_nTimeoutMs);
    m_pDownload = m_pNetwork->get(request);
    connect(m_pDownload, &QNetworkReply::readyRead, this, &TCheckForUpdatesDlg::NMHTTPPacketRecvd);
    connect(m_pDownload, &QNetworkReply::finished, this, &TCheckForUpdatesDlg::DownloadFinished);
}

void TCheckForUpdatesDlg::NMHTTPPacketRecvd()
{
    if (!m_pDownload || !m_pInstaller)
        return;
    // Takes everything buffered so far, so each readyRead moves all pending bytes to the file.
    const QByteArray block = m_pDownload->readAll();
    // A short write, such as on a full disk, stops the download and drops the file.
    if (m_pInstaller->write(block) != block.size()) {
        StopDownload();
        NMHTTPFailure();
        return;
    }
    m_nReceived += block.size();
    bool bNumber = false;
    qint64 nExpected = m_pDownload->rawHeader("Content-Length").trimmed().toLongLong(&bNumber);
    if (!bNumber)
        nExpected = 0;
    // Without a known length the bar is hidden and only the byte count is shown.
    if (nExpected <= 0) {
        m_pProgressBar->hide();
        m_pProgressBar->setValue(0);
        m_pStaticProgress->setText(QStringLiteral("Received %1 bytes").arg(m_nReceived));
        return;
    }
    // Computed in double: 512000 of 1024000 bytes gives 50, and more bytes than announced, say
    // 1100 of 1000, gives 110, which is clamped to 100.
    const auto nPercent =
        static_cast<int>(static_cast<double>(m_nReceived) * 100.0 / static_cast<double>(nExpected));
    m_pProgressBar->setValue(std::clamp(nPercent, 0, 100));
    m_pProgressBar->show();
    m_pStaticProgress->setText(
        QStringLiteral("Received %1 of %2 bytes").arg(m_nReceived).arg(nExpected));
}

void TCheckForUpdatesDlg::DownloadFinished()
{
    if (!m_pDownload)
        return;
    // Drains bytes that arrived after the last readyRead. A write failure there stops the download
    // and clears m_pDownload, hence the second check.
    NMHTTPPacketRecvd();
    if (!m_pDownload)
        return;
    const QNetworkReply::NetworkError error = m_pDownload->error();
    const int nStatus = m_pDownload->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Disconnected and deleted later, because this runs inside the reply's own finished signal.
    m_pDownload->disconnect(this);
    m_pDownload->deleteLater();
    m_pDownload = nullptr;
    // Only a 2xx status with no network error counts as success; for a 404, for instance, the body
    // has already gone to the file but the download fails here.
    if (error == QNetworkReply::NoError && nStatus >= 200 && nStatus < 300) {
        NMHTTPSuccess();
        return;
    }
    m_pInstaller.reset();
    // HostNotFound goes to its own handler. NoError with a non-2xx status, a closed remote host,
    // and the proxy, content, protocol and server errors from ProxyConnectionRefusedError upward
    // count as a failed download. The remaining errors, such as a refused connection, a timeout, a
    // cancel or a TLS failure, count as a failed connection.
    if (error == QNetworkReply::HostNotFoundError)
        NMHTTPInvalidHost();
    else if (error == QNetworkReply::NoError || error == QNetworkReply::RemoteHostClosedError
        || error >= QNetworkReply::ProxyConnectionRefusedError)
        NMHTTPFailure();
    else
        NMHTTPConnectionFailed();
}

void TCheckForUpdatesDlg::NMHTTPSuccess()
{
    // commit fails if a write failed or the temporary file cannot replace the target; either way
    // the download counts as failed.
    const bool bComplete = m_pInstaller && m_pInstaller->commit();
    m_pInstaller.reset();
    if (!bComplete) {
        NMHTTPFailure();
        return;
    }
    // Whatever the desktop makes of the file, the installer is the user's to start now.
    (void)DesktopOpener::OpenFile(m_strInstallerPath);
    done(s_nInstalledResult);
}

void TCheckForUpdatesDlg::NMHTTPFailure()
{
    Notify(s_strDownloadFailed);
}

void TCheckForUpdatesDlg::NMHTTPConnectionFailed()
{
    Notify(s_strConnectionFailed);
}

void TCheckForUpdatesDlg::NMHTTPInvalidHost()
{
    Notify(s_strDownloadFailed);
}

void TCheckForUpdatesDlg::CancelClick()
{
    StopDownload();
    done(ModalResult::Cancel);
}

void TCheckForUpdatesDlg::reject()
{
    CancelClick();
}

void TCheckForUpdatesDlg::StopDownload()
{
    if (m_pDownload) {
        // Disconnected before abort, because abort can emit finished and DownloadFinished would
        // then report a failure.
        m_pDownload->disconnect(this);
        m_pDownload->abort();
        // deleteLater, since this can run from inside the reply's readyRead signal.
        m_pDownload->deleteLater();
        m_pDownload = nullptr;
    }
    // Resetting without commit discards what was written.
    m_pInstaller.reset();
}

void TCheckForUpdatesDlg::Notify(const QString &strHtml)
{
    UtilFuncs::ShowNotification(this, strHtml, QStringLiteral("Notification"));
}
