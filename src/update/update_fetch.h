// Fetching the version document over HTTPS. Blocking: for a background thread.
#pragma once

#include "update/update_info.h"

#include <QList>
#include <QSslCertificate>

namespace velmora {

struct UpdateFetchSettings {
    UpdateSource source = vendor_update_source();
    QList<QSslCertificate> extra_ca;  // tests: a certificate of their own, trusted beside the system's
    int timeout_ms = 6000;            // for connecting and for each read
};

// GET source.url?v=<version>&e=full with the program's User-Agent and no-cache, certificates
// checked as the platform does; at most UPDATE_DOCUMENT_MAX bytes are read. A failure ("kind:
// message") on a network failure, a time-out, an HTTP error or an unusable document.
Outcome<UpdateInfo> fetch_update_info(const UpdateFetchSettings& settings, bool english);

}  // namespace velmora
