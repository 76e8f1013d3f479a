// Breadcrumbs: the last user actions, quoted in every error report.
#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

inline constexpr int BREADCRUMB_LIMIT = 40;
inline constexpr int BREADCRUMB_MAX_CHARS = 160;

// Records "HH:MM:SS  text": trimmed, first line only, at most 160 characters, "?" when empty.
// Never fails.
void crumb(const QString& msg);
// The ring, oldest first.
QStringList breadcrumbs();

// The first statement of an instrumented action: records the text that build() makes, or the
// action's name when making it fails. Never changes what the action does.
template <typename Build>
void action_crumb(const char* action, Build&& build) noexcept
{
    try {
        crumb(build());
    } catch (...) {
        try {
            crumb(QString::fromLatin1(action));
        } catch (...) {
        }
    }
}

}  // namespace velmora
