#pragma once

#include "app/ClientSvcs2Soap.h"

#include <QDialog>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QPushButton;
class QSaveFile;
class QStackedWidget;
class THTMLStaticText;

// The update check: page 0 asks the update service for the latest release, page 1 says
// whether it is newer than this one (by release date alone) and page 2 downloads it over
// HTTPS into the documents folder as "KorvantelInstaller" with the extension of the offered
// file, and hands it to the desktop's opener; the program never runs it. The download is
// written to a temporary file that takes its name only when complete, so a failed or cancelled
// one leaves nothing; a link or anything but a regular file of that name is refused, never
// written through. Ends with 1 after the installer was handed over, with 2 on "Close", Esc
// or the window's close. User-interface thread only.
class TCheckForUpdatesDlg : public QDialog
{
    Q_OBJECT

public:
    // Read when no address is passed to the constructor; else the service's own address.
    static constexpr char s_szServiceVariable[] = "KORVANTEL_UPDATE_SERVICE";

    // strServiceAddress: the update service's https address; empty for the default.
    // nServiceTimeoutMs: how long after sending the check gives up on the service.
    explicit TCheckForUpdatesDlg(QWidget *pOwner, QString strServiceAddress = {},
        int nServiceTimeoutMs = ClientSvcs2Soap::s_nTimeoutMs);
    ~TCheckForUpdatesDlg() override;

    [[nodiscard]] const QString &ServiceAddress() const { return m_strServiceAddress; }
    // After a successful check: where the installer is fetched from.
    [[nodiscard]] const QUrl &DownloadUrl() const { return m_downloadUrl; }

    // A path the service offers is taken only as one plain file name.
    [[nodiscard]] static bool IsAcceptedInstallerName(const QString &strName);
    // "KorvantelInstaller" and the extension (from the last dot) of the offered name.
    [[nodiscard]] static QString InstallerFileName(const QString &strOfferedName);

    void CheckForUpdatesClick();
    void DownloadAndInstallClick();
    void CancelClick();
    void reject() override;

    [[nodiscard]] THTMLStaticText *HTMLStatus() const { return m_pHtmlStatus; }
    [[nodiscard]] QStackedWidget *WizardPages() const { return m_pWizardPages; }
    [[nodiscard]] QPushButton *CheckForUpdates() const { return m_pCheckForUpdates; }
    [[nodiscard]] THTMLStaticText *staticUpdateStatus() const { return m_pStaticUpdateStatus; }
    [[nodiscard]] QPushButton *DownloadAndInstall() const { return m_pDownloadAndInstall; }
    [[nodiscard]] QProgressBar *ProgressBar() const { return m_pProgressBar; }
    [[nodiscard]] QLabel *staticProgress() const { return m_pStaticProgress; }
    [[nodiscard]] QPushButton *Cancel() const { return m_pCancel; }

private:
    void NMHTTPPacketRecvd();
    void DownloadFinished();
    void NMHTTPSuccess();
    void NMHTTPFailure();
    void NMHTTPConnectionFailed();
    void NMHTTPInvalidHost();
    // Drops a running download and its unfinished file.
    void StopDownload();
    void Notify(const QString &strHtml);

    QString m_strServiceAddress;
    int m_nServiceTimeoutMs = ClientSvcs2Soap::s_nTimeoutMs;
    QNetworkAccessManager *m_pNetwork = nullptr;
    QNetworkReply *m_pDownload = nullptr;
    std::unique_ptr<QSaveFile> m_pInstaller;
    QString m_strInstallerPath;
    std::int64_t m_nReceived = 0;

    // The reply's fields.
    QString m_strProductName;
    QString m_strVersion;
    int m_nYear = 0;
    int m_nMonth = 0;
    int m_nDay = 0;
    QString m_strPath;
    QUrl m_downloadUrl;

    THTMLStaticText *m_pHtmlStatus = nullptr;
    QStackedWidget *m_pWizardPages = nullptr;
    QPushButton *m_pCheckForUpdates = nullptr;
    THTMLStaticText *m_pStaticUpdateStatus = nullptr;
    QPushButton *m_pDownloadAndInstall = nullptr;
    QProgressBar *m_pProgressBar = nullptr;
    QLabel *m_pStaticProgress = nullptr;
    QPushButton *m_pCancel = nullptr;
};
