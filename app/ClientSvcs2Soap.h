#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;

// The maker's update web service: SOAP 1.1, document style, UTF-8, over HTTPS with the
// certificate checked. Only GetLatestVersionInfo is called; SendUninstQuestMessage belongs to
// the service but not to the program. User-interface thread only.
class ClientSvcs2Soap
{
public:
    // What GetLatestVersionInfo answers.
    struct LatestVersionInfo
    {
        QString strProductName;
        QString strVersion;
        int nYear = 0;
        int nMonth = 0;
        int nDay = 0;
        QString strPath;
    };

    // The service's namespace; the SOAP action of an operation is it followed by the name.
    static const QString s_strNamespace;
    // The service address the program uses unless told otherwise.
    static const QString s_strDefaultEndpoint;
    // A call of the service fails this long after sending, however its reply trickles in; a
    // download fails after this long without a byte.
    static constexpr int s_nTimeoutMs = 30000;
    // A larger reply is no answer of the service's; reading and showing it would hold up the
    // window.
    static constexpr qint64 s_nMaxReplyBytes = 64 * 1024;
    // A text field longer than a line of the dialog fails the reply.
    static constexpr qsizetype s_nMaxFieldLength = 255;

    ClientSvcs2Soap(QUrl endpoint, QNetworkAccessManager &manager, int nTimeoutMs = s_nTimeoutMs);

    [[nodiscard]] const QUrl &Endpoint() const { return m_endpoint; }

    // Calls the service and waits for its answer, handling no user input meanwhile. Empty on
    // any failure: an address that is not https, no connection, a certificate that does not
    // verify, no complete reply within the timeout, an HTTP status other than 200, a SOAP
    // fault, a reply larger than s_nMaxReplyBytes or one that cannot be read.
    [[nodiscard]] std::optional<LatestVersionInfo> GetLatestVersionInfo(int nProductID);

    [[nodiscard]] static QByteArray GetLatestVersionInfoRequest(int nProductID);
    // Fields missing from the reply stay empty or 0; a number field that holds no number, or a
    // text field longer than s_nMaxFieldLength, fails it.
    [[nodiscard]] static std::optional<LatestVersionInfo> ReadGetLatestVersionInfoResponse(
        const QByteArray &reply);

private:
    QUrl m_endpoint;
    QNetworkAccessManager &m_manager;
    int m_nTimeoutMs = s_nTimeoutMs;
};

// The service at that address; the default address when it is empty.
[[nodiscard]] std::unique_ptr<ClientSvcs2Soap> GetClientSvcs2Soap(const QString &strAddress,
    QNetworkAccessManager &manager, int nTimeoutMs = ClientSvcs2Soap::s_nTimeoutMs);
