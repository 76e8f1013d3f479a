/*
 * Keeps a ring of recent user actions for error reports: crumb appends a timestamped line and
 * drops the oldest beyond BREADCRUMB_LIMIT, while breadcrumbs copies the ring out, oldest first.
 * Both hold log_lock.
 */
#include "diagnostics/breadcrumbs.h"

#include "diagnostics/log.h"

#include <QTime>

#include <deque>

namespace velmora {

namespace {
std::deque<QString>& ring()
{
    static std::deque<QString> BREADCRUMBS;
    return BREADCRUMBS;
}
}  // namespace

void crumb(const QString& msg)
{
    try {
        const QString trimmed = msg.trimmed();
        const QString entry = trimmed.isEmpty() ? QStringLiteral("?") : trimmed.section(u'\n', 0, 0).left(BREADCRUMB_MAX_CHARS);
        const QString line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + entry;
        // The text is built before the lock is taken, so only the push and the trim run under it.
        std::lock_guard guard(log_lock());
        ring().push_back(line);
        while (ring().size() > static_cast<std::size_t>(BREADCRUMB_LIMIT)) ring().pop_front();
    } catch (...) {
    }
}

QStringList breadcrumbs()
{
    std::lock_guard guard(log_lock());
    return QStringList(ring().begin(), ring().end());
}

}  // namespace velmora
