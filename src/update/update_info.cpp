/*
 * Turns the version document into an UpdateInfo: the version text is compared as a tuple of
 * numbers, download addresses are filtered by scheme and host, and the change lines are trimmed
 * and capped. vendor_update_source builds the default source from the build settings unless a test
 * has set an override first.
 */
#include "update/update_info.h"

#include "velmora_build_config.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QUrl>
#include <QVariant>

#include <algorithm>

namespace velmora {

std::vector<int> version_tuple(const QString& v)
{
    // An empty or dot-free string still gives one part: "" becomes {0}.
    QString t = v.trimmed();
    while (t.startsWith(u'v') || t.startsWith(u'V')) t.remove(0, 1);
    std::vector<int> out;
    for (const QString& part : t.split(u'.')) {
        QString digits;
        for (QChar c : part)
            if (c >= u'0' && c <= u'9') digits += c;
        // A run of digits too long for an int counts as the largest: still newer than any real one.
        bool ok = false;
        const int n = digits.isEmpty() ? 0 : digits.toInt(&ok);
        // For example, "v12.08" becomes "12.08", with parts "12" and "08", giving {12, 8}.
        out.push_back(digits.isEmpty() ? 0 : (ok ? n : INT_MAX));
    }
    while (out.size() > 1 && out.back() == 0) out.pop_back();
    return out;
}

bool version_newer(const QString& offered, const QString& mine)
{
    const std::vector<int> a = version_tuple(offered), b = version_tuple(mine);
    // Checks mine < offered: {12,8} against {12,8,1} is newer, while "12.8.0" gives {12,8} and
    // equals "12.8", so it is not newer.
    return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end());
}

QString _safe_download_url(const QString& url, const QStringList& hosts)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    // The address must parse strictly and use https; anything else yields an empty string.
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("https")) return {};
    // Only the URL's host is lower-cased, so the entries in hosts must already be lower case.
    if (!hosts.contains(parsed.host().toLower())) return {};
    return parsed.toString();
}

namespace {
std::optional<UpdateSource>& source_override()
{
    // One value for the whole process, read by every later call of vendor_update_source.
    static std::optional<UpdateSource> s;
    return s;
}
}  // namespace

void set_update_source_override(const UpdateSource& source)
{
    source_override() = source;
}

UpdateSource vendor_update_source()
{
    if (source_override()) return *source_override();
    const QString host = QString::fromUtf8(config::UPDATE_HOST);
    const QString site = QUrl(QString::fromUtf8(config::SITE_URL)).host().toLower();
    const QString domain = site.startsWith(QLatin1String("www.")) ? site.mid(4) : site;
    return {QStringLiteral("https://") + host + QStringLiteral("/api/zevo_version.json"),
            {domain, QStringLiteral("www.") + domain},
            QStringLiteral("https://") + domain + QStringLiteral("/zevo")};
}

Outcome<UpdateInfo> parse_update_document(QByteArray body, const UpdateSource& source, const QString& my_version, bool english)
{
    body.truncate(UPDATE_DOCUMENT_MAX);
    // Drops a UTF-8 byte-order mark that the JSON reader would otherwise refuse.
    if (body.startsWith("\xEF\xBB\xBF")) body.remove(0, 3);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) return Failure{error.errorString()};
    if (!doc.isObject()) return Failure{QStringLiteral("zły format pliku wersji")};
    const QJsonObject o = doc.object();
    // A number is taken as its text: the shortest that reads back as the same value (12.8, not the
    // 12.800000000000001 of 17 digits, which was newer than 12.8 at every start); a whole number
    // as its digits.
    const auto text_of = [](const QJsonValue& v) {
        // Any value that is neither a number nor a string gives empty text, so a missing or odd
        // version fails below.
        if (!v.isDouble()) return v.toString();
        if (v.toVariant().typeId() == QMetaType::LongLong) return QString::number(v.toInteger());
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    };
    const QString version = text_of(o.value(QLatin1String("version"))).trimmed();
    if (version.isEmpty()) return Failure{QStringLiteral("brak pola 'version'")};

    UpdateInfo info;
    info.version = version.left(20);
    info.date = o.value(QLatin1String("date")).toString().trimmed().left(20);
    info.url = _safe_download_url(o.value(QLatin1String("full_url")).toString(), source.hosts);
    // Tries full_url first, then page_url, and finally the source's own page.
    if (info.url.isEmpty()) info.url = _safe_download_url(o.value(QLatin1String("page_url")).toString(), source.hosts);
    if (info.url.isEmpty()) info.url = source.page;
    const QJsonArray en = o.value(QLatin1String("changes_en")).toArray();
    // The English lines are used only when asked for and present; otherwise the default list is
    // used.
    const QJsonArray changes = english && !en.isEmpty() ? en : o.value(QLatin1String("changes")).toArray();
    for (const QJsonValue& item : changes) {
        const QString line = text_of(item).trimmed();
        if (line.isEmpty()) continue;
        info.changes << line.left(200);
        // Counts lines kept, not read: empty items do not use up any of the 12.
        if (info.changes.size() == 12) break;
    }
    info.newer = version_newer(version, my_version);
    return info;
}

}  // namespace velmora
