/*
 * Serves HTTPS on a system-chosen localhost port from a thread of its own, whose event loop owns
 * the QSslServer and every accepted socket. The constructor makes the certificate with the openssl
 * program, starts that thread and blocks until the port is set. Public methods and socket handlers
 * share State through a shared_ptr, its lock guarding the answer, the silent flag, the last
 * request, the connection count and the held sockets.
 */
#include "https_test_server.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>

namespace velmora::test {

struct HttpsTestServer::State {
    QMutex lock;
    QByteArray body;
    bool silent = false;
    QByteArray last_request;
    int connections = 0;
    // Set on the server thread before ready is released, so url, callable only once the
    // constructor has returned, always sees the real port.
    quint16 port = 0;
    QSslCertificate certificate;
    QSslKey key;
    QThread* thread = nullptr;
    QList<QSslSocket*> held;  // silent connections, kept open
};

namespace {
void make_certificate(QSslCertificate& certificate, QSslKey& key)
{
    // The folder and its PEM files vanish when this returns; certificate and key are read into
    // memory before that.
    QTemporaryDir dir;
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                   "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", dir.filePath("key.pem"), "-out",
                   dir.filePath("cert.pem")});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) qFatal("openssl could not make a certificate");
    QFile c(dir.filePath("cert.pem")), k(dir.filePath("key.pem"));
    if (!c.open(QIODevice::ReadOnly) || !k.open(QIODevice::ReadOnly)) qFatal("no certificate files");
    certificate = QSslCertificate(c.readAll());
    key = QSslKey(k.readAll(), QSsl::Rsa);
}
}  // namespace

HttpsTestServer::HttpsTestServer() : _state(std::make_shared<State>())
{
    make_certificate(_state->certificate, _state->key);
    QSemaphore ready;
    // The thread holds its own copy of the pointer; ready is taken by reference, which stays valid
    // because the constructor waits on it before returning.
    auto state = _state;
    _state->thread = QThread::create([state, &ready] {
        QSslServer server;
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(state->certificate);
        conf.setPrivateKey(state->key);
        server.setSslConfiguration(conf);
        if (!server.listen(QHostAddress::LocalHost, 0)) qFatal("the test server cannot listen");
        state->port = server.serverPort();
        QObject::connect(&server, &QSslServer::pendingConnectionAvailable, &server, [&server, state] {
            while (auto* socket = static_cast<QSslSocket*>(server.nextPendingConnection())) {
                QMutexLocker guard(&state->lock);
                ++state->connections;
                QObject::connect(socket, &QSslSocket::readyRead, socket, [socket, state] {
                    QByteArray request = socket->peek(socket->bytesAvailable());
                    // Headers may arrive over several reads: nothing is consumed until the blank
                    // line that ends them is in, and then every buffered byte is dropped.
                    if (!request.contains("\r\n\r\n")) return;
                    socket->readAll();
                    QMutexLocker guard(&state->lock);
                    state->last_request = request.left(request.indexOf("\r\n\r\n"));
                    if (state->silent) {
                        // A held socket is neither written to nor closed, so the client waits on a
                        // time-out of its own.
                        state->held << socket;
                        return;
                    }
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                  QByteArray::number(state->body.size()) + "\r\nConnection: close\r\n\r\n" + state->body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        ready.release();
        QEventLoop loop;  // ended by the thread's quit()
        loop.exec();
    });
    _state->thread->start();
    ready.acquire();
}

HttpsTestServer::~HttpsTestServer()
{
    // quit ends the event loop, so the thread's lambda returns and its server is destroyed on that
    // thread.
    _state->thread->quit();
    _state->thread->wait(5000);
    delete _state->thread;
}

void HttpsTestServer::answer(const QByteArray& body)
{
    QMutexLocker guard(&_state->lock);
    _state->body = body;
    _state->silent = false;
}

void HttpsTestServer::stay_silent()
{
    QMutexLocker guard(&_state->lock);
    _state->silent = true;
}

QString HttpsTestServer::url(const QString& path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(_state->port).arg(path);
}

QSslCertificate HttpsTestServer::certificate() const
{
    return _state->certificate;
}

QByteArray HttpsTestServer::last_request() const
{
    QMutexLocker guard(&_state->lock);
    return _state->last_request;
}

int HttpsTestServer::connections() const
{
    QMutexLocker guard(&_state->lock);
    return _state->connections;
}

}  // namespace velmora::test
