/*
 * Fetches the version document with a blocking GET on a private event loop and hands the body to
 * parse_update_document. The body is capped at UPDATE_DOCUMENT_MAX bytes. Failures come back as
 * "kind: message", with TimeoutError, NetworkError or ValueError as the kind.
 */
#include "update/update_fetch.h"

#include "common/product.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

namespace velmora {

Outcome<UpdateInfo> fetch_update_info(const UpdateFetchSettings& settings, bool english)
{
    QNetworkAccessManager nam;
    // The query is appended directly, so source.url must carry none of its own.
    QNetworkRequest request(QUrl(settings.source.url + QStringLiteral("?v=") + QString::fromUtf8(APP_VERSION) +
                                 QStringLiteral("&e=full")));
    request.setRawHeader("User-Agent", "ZEVO/" + QByteArray(APP_VERSION) + " (FULL)");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setTransferTimeout(settings.timeout_ms);  // no byte for this long, connecting included: given up
    if (!settings.extra_ca.isEmpty()) {
        // A copy of the default configuration, so the extra certificates are trusted beside the
        // system's, for this request only.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(settings.extra_ca);
        request.setSslConfiguration(ssl);
    }

    QNetworkReply* reply = nam.get(request);
    QByteArray body;
    bool cut = false;
    QEventLoop loop;  // this thread's own: the fetch runs off the GUI thread
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        // Reads only the room left, so body never grows past the cap.
        body += reply->read(UPDATE_DOCUMENT_MAX - body.size());
        if (body.size() >= UPDATE_DOCUMENT_MAX && !cut) {
            cut = true;  // a document this long is not ours: stop reading, it will not parse
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    // Picks up bytes that arrived after the last readyRead.
    if (!cut && reply->isOpen()) body += reply->read(UPDATE_DOCUMENT_MAX - body.size());
    const QNetworkReply::NetworkError error = reply->error();
    const QString message = reply->errorString();
    reply->deleteLater();
    // A reply aborted at the cap reports an error; that error is ignored and the capped body goes
    // to the parser.
    if (!cut && error != QNetworkReply::NoError) {
        // The transfer time-out can surface as either code; both count as a time-out.
        const bool timed_out = error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError;
        return Failure{(timed_out ? QStringLiteral("TimeoutError: ") : QStringLiteral("NetworkError: ")) + message};
    }
    Outcome<UpdateInfo> parsed = parse_update_document(body, settings.source, QString::fromUtf8(APP_VERSION), english);
    if (!parsed) return Failure{QStringLiteral("ValueError: ") + parsed.error()};
    return parsed;
}

}  // namespace velmora
