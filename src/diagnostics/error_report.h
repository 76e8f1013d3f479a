// Error reports: a self-contained entry in the error log with the system, the program's state,
// the last user actions and the failure's stack. Nothing here ever throws.
#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace velmora {

inline constexpr int REPORTS_PER_FAILURE = 5;

// Writes a report for the failure (the one being handled by default) with the caller's place in
// its title. The same failure is reported at most five times per run, the fifth time with a notice.
// Returns the report, or an empty text when nothing was logged.
QString log_exception(const QString& where = {}, std::exception_ptr exc = std::current_exception());

QString build_report(const QString& title, const QString& tb_text);
QString system_info();
QString app_context();

// The calling thread is the application's main (GUI) thread.
bool on_gui_thread();

// A failure that nothing caught on the GUI thread: report, print, unlock the window, dialog.
void excepthook(std::exception_ptr exc);
// A failure that ended another thread: report only, with the place "wątek " + its name.
void thread_excepthook(const QString& thread_name, std::exception_ptr exc);
// std::terminate: reports the failure in flight, then aborts (the fatal-fault handler dumps stacks).
[[noreturn]] void terminate_handler();

// The body of a background thread: a failure that escapes it goes to thread_excepthook.
void run_guarded(const QString& thread_name, const std::function<void()>& body) noexcept;

}  // namespace velmora
