/*
 * Test helpers for HTTPS against this process. TestCertificate runs openssl to make a self-signed
 * certificate, TrustedCertificate adds it to the process's default TLS configuration for its
 * lifetime, and LoopbackHttpsServer serves with it on a free loopback port. A test makes the
 * certificate, trusts it, builds the server with it, sets a Response per path and points the code
 * under test at Url. Each request is parsed once its header and Content-Length body are in, then
 * logged and answered from the map or with a 404; the answer then closes, drips, or stays held for
 * SendMore and CloseHeld.
 */
#pragma once

#include "tests/support/TempDir.h"

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

// A certificate of its own for 127.0.0.1 and localhost, made by openssl for this process.
struct TestCertificate
{
    QSslCertificate certificate;
    QSslKey key;

    // Empty (and a test failure) when openssl could not make one.
    static TestCertificate Make()
    {
        TempDir folder;
        const QString strKey = QString::fromStdString(folder.file("key.pem"));
        const QString strCertificate = QString::fromStdString(folder.file("cert.pem"));
        QProcess openssl;
        // A P-256 elliptic-curve key without a passphrase, valid two days, with both the loopback
        // address and localhost in subjectAltName, so host-name checks accept the Url form.
        openssl.start(QStringLiteral("openssl"),
            { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                QStringLiteral("-keyout"), strKey, QStringLiteral("-out"), strCertificate,
                QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost") });
        // A run past 60 s or any nonzero exit gives an empty pair, with openssl's error text in
        // the failure.
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
            ADD_FAILURE() << "openssl: " << openssl.readAllStandardError().toStdString();
            return TestCertificate();
        }
        TestCertificate made;
        // value(0) gives a null certificate when the file holds none, which the check below
        // reports.
        made.certificate = QSslCertificate::fromPath(strCertificate).value(0);
        QFile keyFile(strKey);
        if (keyFile.open(QIODevice::ReadOnly))
            made.key = QSslKey(&keyFile, QSsl::Ec);
        EXPECT_FALSE(made.certificate.isNull());
        EXPECT_FALSE(made.key.isNull());
        return made;
    }
};

// While it lives, this process trusts the certificate in addition to the system's.
class TrustedCertificate
{
public:
    // Copies the current default, adds the certificate and installs the copy, so sockets made
    // while this lives verify against the system's roots plus this one.
    explicit TrustedCertificate(const QSslCertificate &certificate)
        : m_previous(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration configuration = m_previous;
        configuration.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(configuration);
    }
    // Restores exactly what was seen at construction, so nested instances must end in reverse
    // order.
    ~TrustedCertificate() { QSslConfiguration::setDefaultConfiguration(m_previous); }
    TrustedCertificate(const TrustedCertificate &) = delete;
    TrustedCertificate &operator=(const TrustedCertificate &) = delete;

private:
    QSslConfiguration m_previous;
};

// An HTTPS server on the loopback address that answers each path with fixed bytes and logs
// the requests. A response may end with bytes sent one at a time, and may leave its connection
// open, so that the test sends the rest when it chooses. Runs on the thread's event loop.
class LoopbackHttpsServer
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    struct Response
    {
        QByteArray bytes; // status line, header and (part of) the body
        bool bKeepOpen = false;
        QByteArray drip {}; // sent after the bytes, one byte each nDripMs
        int nDripMs = 0;
    };

    explicit LoopbackHttpsServer(const TestCertificate &identity)
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(identity.certificate);
        configuration.setPrivateKey(identity.key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        m_server.setSslConfiguration(configuration);
        // The loop drains every connection queued since the last signal, and m_server as context
        // ends it with the server.
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] {
            while (QTcpSocket *pSocket = m_server.nextPendingConnection())
                Serve(pSocket);
        });
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
    }

    // An https address of this server.
    [[nodiscard]] QString Url(const QString &strPath) const
    {
        return QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(strPath);
    }

    void SetResponse(const QByteArray &path, Response response)
    {
        // Replaces any response already set; the key must equal the request's path exactly, query
        // string included.
        m_mapResponses[path] = std::move(response);
    }

    // The connection of the last response that was left open.
    void SendMore(const QByteArray &bytes)
    {
        // The assertion fails the test and returns when no socket was held or it has since been
        // deleted.
        ASSERT_FALSE(m_pHeld.isNull()) << "no open response";
        m_pHeld->write(bytes);
        m_pHeld->flush();
    }
    void CloseHeld()
    {
        if (m_pHeld)
            m_pHeld->disconnectFromHost();
    }

    [[nodiscard]] const std::vector<Request> &Requests() const { return m_vRequests; }

    // A complete response with a Content-Length.
    static QByteArray HttpResponse(
        int nStatus, const QByteArray &contentType, const QByteArray &body)
    {
        // For example HttpResponse(200, "text/plain", "ok") ends with Content-Length: 2,
        // Connection: close, a blank line and ok.
        return "HTTP/1.1 " + QByteArray::number(nStatus) + " Status\r\nContent-Type: " + contentType
            + "\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    void Serve(QTcpSocket *pSocket)
    {
        // The server owns the socket, so sockets still open are deleted with it.
        pSocket->setParent(&m_server);
        // Shared across readyRead calls, because one request may arrive in several reads.
        auto pReceived = std::make_shared<QByteArray>();
        QObject::connect(pSocket, &QTcpSocket::readyRead, pSocket, [this, pSocket, pReceived] {
            pReceived->append(pSocket->readAll());
            const qsizetype nHeaderEnd = pReceived->indexOf("\r\n\r\n");
            if (nHeaderEnd < 0)
                return;
            Request request;
            // Lines split on LF only; trimmed() removes the CR each one keeps.
            const QList<QByteArray> vLines = pReceived->left(nHeaderEnd).split('\n');
            const QList<QByteArray> vStart = vLines.value(0).trimmed().split(' ');
            request.method = vStart.value(0);
            request.path = vStart.value(1);
            for (qsizetype i = 1; i < vLines.size(); ++i) {
                const qsizetype nColon = vLines[i].indexOf(':');
                if (nColon > 0)
                    request.headers.insert(vLines[i].left(nColon).trimmed().toLower(),
                        vLines[i].mid(nColon + 1).trimmed());
            }
            // A missing Content-Length counts as 0; a header ending at offset 100 with length 5
            // needs 109 bytes before the request is complete.
            const qsizetype nBodyLength = request.headers.value("content-length", "0").toLongLong();
            if (pReceived->size() < nHeaderEnd + 4 + nBodyLength)
                return;
            request.body = pReceived->mid(nHeaderEnd + 4, nBodyLength);
            pReceived->clear();
            m_vRequests.push_back(request);
            const auto it = m_mapResponses.find(request.path);
            // An unset path gets a 404 whose connection closes after it.
            const Response response = it != m_mapResponses.end()
                ? it->second
                : Response { HttpResponse(404, "text/plain", "not here"), false };
            pSocket->write(response.bytes);
            pSocket->flush();
            if (response.drip.isEmpty())
                End(pSocket, response.bKeepOpen);
            else
                Drip(pSocket, response);
        });
    }

    void Drip(QTcpSocket *pSocket, const Response &response)
    {
        // A child of the socket, stopped when the peer disconnects, so no byte is written after
        // that.
        auto *pTimer = new QTimer(pSocket);
        QObject::connect(pSocket, &QAbstractSocket::disconnected, pTimer, &QTimer::stop);
        // The response is captured by copy, so SetResponse cannot change a drip under way; drip
        // abc with nDripMs 50 writes a, b and c about 50 ms apart, then ends.
        QObject::connect(pTimer, &QTimer::timeout, pSocket,
            [this, pSocket, pTimer, response, nSent = qsizetype(0)]() mutable {
                pSocket->write(response.drip.mid(nSent++, 1));
                pSocket->flush();
                if (nSent < response.drip.size())
                    return;
                pTimer->stop();
                End(pSocket, response.bKeepOpen);
            });
        pTimer->start(response.nDripMs);
    }

    void End(QTcpSocket *pSocket, bool bKeepOpen)
    {
        // A kept-open socket replaces any held one; the earlier connection stays open but out of
        // SendMore's reach.
        if (bKeepOpen)
            m_pHeld = qobject_cast<QSslSocket *>(pSocket);
        else
            pSocket->disconnectFromHost();
    }

    QSslServer m_server;
    std::map<QByteArray, Response> m_mapResponses;
    std::vector<Request> m_vRequests;
    // Null until a response keeps its connection open, and again once that socket is deleted.
    QPointer<QSslSocket> m_pHeld;
};
