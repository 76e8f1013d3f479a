// What a reader, a writer or a job gives back: its value, or a message saying why there is none.
// The one way the core's readers, writers and jobs report a failure they expect (a file that
// cannot be read, a folder that cannot be written). Exceptions are left to a run of the engine that
// fails on its threads and to what nobody expects; the worker and velmora-trace's loop catch them
// where the diagnostics report them.
//
//   Outcome<QByteArray> read(...) { if (...) return Failure{T(why)}; return bytes; }
//   if (const auto read = ...; !read) show(read.error()); else use(*read);
#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace velmora {

// The message of a failed outcome, as the user reads it.
struct Failure {
    QString message;
};

template <class T>
class [[nodiscard]] Outcome {
public:
    Outcome(T value) : _value(std::move(value)) {}
    Outcome(Failure failure) : _error(std::move(failure.message)) {}

    bool ok() const { return _value.has_value(); }
    explicit operator bool() const { return ok(); }
    // The value; only when ok().
    const T& value() const& { return *_value; }
    T& value() & { return *_value; }
    T&& value() && { return std::move(*_value); }
    const T& operator*() const& { return *_value; }
    T& operator*() & { return *_value; }
    const T* operator->() const { return &*_value; }
    T* operator->() { return &*_value; }
    // Why there is no value; empty when ok().
    const QString& error() const { return _error; }

private:
    std::optional<T> _value;
    QString _error;
};

// A step that gives nothing back but may fail (saving a file).
template <>
class [[nodiscard]] Outcome<void> {
public:
    Outcome() = default;
    Outcome(Failure failure) : _error(std::move(failure.message)), _failed(true) {}

    bool ok() const { return !_failed; }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return _error; }

private:
    QString _error;
    bool _failed = false;
};

}  // namespace velmora
