/*
 * Calls the update service's GetLatestVersionInfo operation over SOAP and turns its answer into a
 * LatestVersionInfo. GetLatestVersionInfo builds the envelope with GetLatestVersionInfoRequest and
 * posts it through the caller's network manager. It then waits in a local event loop that ends
 * when the reply finishes, grows too large or hits a timer. The bytes go to
 * ReadGetLatestVersionInfoResponse, which checks the envelope, the body and the response element
 * in turn before ReadResponseFields fills the fields. The two static methods hold no state, so
 * they work without a network.
 */
#include "app/ClientSvcs2Soap.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <utility>

namespace {

const QString s_strSoapEnvelope = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString s_strOperation = QStringLiteral("GetLatestVersionInfo");
const QString s_strResponse = QStringLiteral("GetLatestVersionInfoResponse");
// A reply without a status attribute reads as 0 and so fails as well.
constexpr int s_nHttpOk = 200;

// Deletes a reply that is still running: aborting it first keeps it from reporting later.
struct ReplyDeleter
{
    void operator()(QNetworkReply *pReply) const
    {
        // Disconnecting first means the finished signal that abort can emit reaches no slot.
        pReply->disconnect();
        pReply->abort();
        pReply->deleteLater();
    }
};

bool ReadText(QXmlStreamReader &reader, QString &strValue)
{
    strValue = reader.readElementText();
    // A value of 255 characters passes and one of 256 fails the whole reply; the text is stored
    // either way.
    return strValue.size() <= ClientSvcs2Soap::s_nMaxFieldLength;
}

bool ReadNumber(QXmlStreamReader &reader, int &nValue)
{
    bool bNumber = false;
    // Surrounding white space is dropped first, so " 12 " gives 12, while an empty text or "12a"
    // leaves bNumber false.
    nValue = reader.readElementText().trimmed().toInt(&bNumber);
    return bNumber;
}

// Reads the children of the response element into the fields.
bool ReadResponseFields(QXmlStreamReader &reader, ClientSvcs2Soap::LatestVersionInfo &info)
{
    while (reader.readNextStartElement()) {
        const auto strName = reader.name();
        bool bRead = true;
        // Children in another namespace are skipped whatever their name, and a field that appears
        // twice keeps the later value.
        if (reader.namespaceUri() != ClientSvcs2Soap::s_strNamespace)
            reader.skipCurrentElement();
        else if (strName == u"strProductName")
            bRead = ReadText(reader, info.strProductName);
        else if (strName == u"strVersion")
            bRead = ReadText(reader, info.strVersion);
        else if (strName == u"nYear")
            bRead = ReadNumber(reader, info.nYear);
        else if (strName == u"nMonth")
            bRead = ReadNumber(reader, info.nMonth);
        else if (strName == u"nDay")
            bRead = ReadNumber(reader, info.nDay);
        else if (strName == u"strPath")
            bRead = ReadText(reader, info.strPath);
        else
            reader.skipCurrentElement();
        // A field that holds a child element makes readElementText raise an error, which fails the
        // reply here.
        if (!bRead || reader.hasError())
            return false;
    }
    return !reader.hasError();
}

} // namespace

const QString ClientSvcs2Soap::s_strNamespace =
    QStringLiteral("http://www.ferrovaleworks.example/fvwClientSvcs/");
const QString ClientSvcs2Soap::s_strDefaultEndpoint =
    QStringLiteral("https://www.ferrovaleworks.example/fvwClientSvcs/ClientSvcs2.asmx");

// The manager is held by reference, so it must outlive this object.
ClientSvcs2Soap::ClientSvcs2Soap(QUrl endpoint, QNetworkAccessManager &manager, int nTimeoutMs)
    : m_endpoint(std::move(endpoint))
    , m_manager(manager)
    , m_nTimeoutMs(nTimeoutMs)
{ }

std::optional<ClientSvcs2Soap::LatestVersionInfo> ClientSvcs2Soap::GetLatestVersionInfo(
    int nProductID)
{
    if (!m_endpoint.isValid() || m_endpoint.scheme() != QStringLiteral("https"))
        return std::nullopt;
    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", '"' + (s_strNamespace + s_strOperation).toUtf8() + '"');
    const std::unique_ptr<QNetworkReply, ReplyDeleter> pReply(
        m_manager.post(request, GetLatestVersionInfoRequest(nProductID)));
    bool bTooLarge = false;
    // A reply that has already finished needs no wait, and its state is read below as usual.
    if (!pReply->isFinished()) {
        QEventLoop loop;
        QObject::connect(pReply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // Stops at the announced length or, without one, once the bytes pass the limit.
        QObject::connect(pReply.get(), &QNetworkReply::downloadProgress, &loop,
            [&bTooLarge, pRawReply = pReply.get()](qint64 nReceived, qint64 nTotal) {
                // nTotal is -1 while the length is unknown, so only nReceived can trip it then.
                // With the 65536-byte limit, an announced 70000 aborts at the first signal, and an
                // unannounced reply aborts once more than 65536 bytes have arrived.
                if (bTooLarge || (nReceived <= s_nMaxReplyBytes && nTotal <= s_nMaxReplyBytes))
                    return;
                // Set before abort, because abort ends the loop through finished and the flag must
                // already tell why.
                bTooLarge = true;
                pRawReply->abort();
            });
        // The window waits on this call, so a server that sends a byte now and then must not
        // hold it for longer than the timeout.
        QTimer deadline;
        deadline.setSingleShot(true);
        // Aborting makes the reply emit finished, which quits the loop the same way a normal end
        // does.
        QObject::connect(&deadline, &QTimer::timeout, pReply.get(), &QNetworkReply::abort);
        deadline.start(m_nTimeoutMs);
        // Painting and network events go on, but clicks and keys wait until the call returns.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (bTooLarge || pReply->error() != QNetworkReply::NoError
        || pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != s_nHttpOk)
        return std::nullopt;
    // Reading one byte past the limit shows whether more was sent: exactly 65536 bytes pass and
    // 65537 fail.
    const QByteArray reply = pReply->read(s_nMaxReplyBytes + 1);
    if (reply.size() > s_nMaxReplyBytes)
        return std::nullopt;
    return ReadGetLatestVersionInfoResponse(reply);
}

QByteArray ClientSvcs2Soap::GetLatestVersionInfoRequest(int nProductID)
{
    QByteArray request;
    QXmlStreamWriter writer(&request);
    writer.writeStartDocument();
    // Declared ahead of the envelope, so the envelope carries the soap prefix and Body reuses it.
    writer.writeNamespace(s_strSoapEnvelope, QStringLiteral("soap"));
    writer.writeStartElement(s_strSoapEnvelope, QStringLiteral("Envelope"));
    writer.writeStartElement(s_strSoapEnvelope, QStringLiteral("Body"));
    // The operation declares the service's namespace as the default for itself and its
    // parameters.
    writer.writeStartElement(s_strOperation);
    writer.writeDefaultNamespace(s_strNamespace);
    writer.writeTextElement(QStringLiteral("nProductID"), QString::number(nProductID));
    writer.writeEndDocument();
    return request;
}

std::optional<ClientSvcs2Soap::LatestVersionInfo> ClientSvcs2Soap::ReadGetLatestVersionInfoResponse(
    const QByteArray &reply)
{
    QXmlStreamReader reader(reply);
    // The root must be the SOAP Envelope; anything else, a reply that is not XML included, fails.
    if (!reader.readNextStartElement() || reader.namespaceUri() != s_strSoapEnvelope
        || reader.name() != u"Envelope")
        return std::nullopt;
    while (reader.readNextStartElement()) {
        if (reader.namespaceUri() != s_strSoapEnvelope || reader.name() != u"Body") {
            reader.skipCurrentElement();
            continue;
        }
        // The first element of the body is the answer, or a fault.
        if (!reader.readNextStartElement() || reader.namespaceUri() != s_strNamespace
            || reader.name() != s_strResponse)
            return std::nullopt;
        LatestVersionInfo info;
        if (!ReadResponseFields(reader, info))
            return std::nullopt;
        return info;
    }
    return std::nullopt;
}

std::unique_ptr<ClientSvcs2Soap> GetClientSvcs2Soap(
    const QString &strAddress, QNetworkAccessManager &manager, int nTimeoutMs)
{
    return std::make_unique<ClientSvcs2Soap>(
        QUrl(strAddress.isEmpty() ? ClientSvcs2Soap::s_strDefaultEndpoint : strAddress), manager,
        nTimeoutMs);
}
