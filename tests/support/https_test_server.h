// An HTTPS server on 127.0.0.1 for the update check's tests, on a thread of its own, with a
// self-signed certificate made for it (by the openssl program). It answers every request with
// the document it is given, or accepts and never answers.
#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <memory>

namespace velmora::test {

class HttpsTestServer {
public:
    HttpsTestServer();
    ~HttpsTestServer();

    // What the next requests get: a 200 answer with this body, or silence.
    void answer(const QByteArray& body);
    void stay_silent();

    QString url(const QString& path) const;  // https://127.0.0.1:<port><path>
    QSslCertificate certificate() const;
    QByteArray last_request() const;         // the request line and headers of the latest request
    int connections() const;

private:
    struct State;
    std::shared_ptr<State> _state;
};

}  // namespace velmora::test
