// Failures and their descriptions for error reports: type, message and the call stack.
#pragma once

#include <QString>

#include <exception>
#include <stdexcept>
#include <string>

namespace velmora {

// The call stack of the calling thread, most recent call last, one frame per line.
QString capture_stack(int skip_frames = 0);

// The exception the project throws: it records the stack where it was thrown, so that a report
// of one of our own failures shows where it came from.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message);
    explicit Error(const QString& message);
    const QString& stack() const { return _stack; }

private:
    QString _stack;
};

// "Type: message" followed by the stack when the exception carries one; "(brak tracebacku)" when
// there is no exception.
QString describe_failure(std::exception_ptr exc);
// "Type: message", for the one-line summary of a dialog.
QString short_failure(std::exception_ptr exc);

}  // namespace velmora
