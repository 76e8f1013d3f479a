// The version document of the update check and what the program makes of it: version
// comparison, the download-address rule and the parsed result. Pure functions.
#pragma once

#include "common/outcome.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace velmora {

struct UpdateInfo {
    QString version;      // offered, at most 20 characters
    QString date;         // at most 20 characters, possibly empty
    QString url;          // the download address the rule chose
    QStringList changes;  // at most 12, each trimmed and at most 200 characters
    bool newer = false;   // the offered version (uncut) is greater than ours
};

// Leading v/V dropped, split at "."; each part's digits joined (9rc1 → 91, none → 0); trailing
// zeros dropped while more than one number remains. 12.08 and 12.8.0 both give {12, 8}.
std::vector<int> version_tuple(const QString& v);
// Element by element; a prefix of a longer sequence is smaller.
bool version_newer(const QString& offered, const QString& mine);

// A leading underscore marks the product's documented names for these steps; they stay public
// so that the tests can check each step alone.
// Accepted only over https from one of the vendor's hosts (lower-cased); the address as parsed,
// or empty.
QString _safe_download_url(const QString& url, const QStringList& hosts);

struct UpdateSource {
    QString url;          // of the version document, without the query
    QStringList hosts;    // from which a download address is accepted
    QString page;         // offered when the document gives no acceptable address
};
// The vendor's, from the build settings.
UpdateSource vendor_update_source();
// Tests: every later vendor_update_source() gives this instead (set before any thread asks), so
// that no test ever reaches outside this machine.
void set_update_source_override(const UpdateSource& source);

// The document read (at most 65536 bytes, a leading byte-order mark dropped): the offer, or why
// it cannot be used ("zły format pliku wersji", "brak pola 'version'", the JSON reader's message).
Outcome<UpdateInfo> parse_update_document(QByteArray body, const UpdateSource& source, const QString& my_version, bool english);

inline constexpr qsizetype UPDATE_DOCUMENT_MAX = 65536;

}  // namespace velmora
