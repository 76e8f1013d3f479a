/*
 * Turns exceptions into report text. Error records a stack when it is constructed. describe
 * rethrows an exception_ptr to get its type name, its message and that stack, and describe_failure
 * and short_failure format the result. Stacks come from glibc's backtrace, reordered so the most
 * recent call is last, with symbol names demangled. On other platforms they are empty.
 */
#include "diagnostics/failure.h"

#include <QStringList>

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#if defined(__GLIBC__)
#include <execinfo.h>
#define VELMORA_HAVE_BACKTRACE 1
#endif

namespace velmora {

namespace {

QString demangle(const char* name)
{
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer that the unique_ptr frees. On any failure the raw
    // name is returned.
    std::unique_ptr<char, decltype(&std::free)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && out ? out.get() : name);
}

// "binary(mangled+0x12) [0xaddr]" → "binary: demangled+0x12 [0xaddr]".
QString readable_frame(const char* raw)
{
    const QString s = QString::fromUtf8(raw);
    const qsizetype open = s.indexOf(u'(');
    const qsizetype plus = s.indexOf(u'+', open);
    const qsizetype close = s.indexOf(u')', open);
    if (open < 0 || close < 0) return s;
    const QString file = s.left(open).section(u'/', -1);
    // A frame with no symbol keeps just the file and the address part. Example: "lib.so(+0x1a)
    // [0x5]" becomes "lib.so [0x5]".
    if (plus < 0 || plus > close || plus == open + 1) return file + s.mid(close + 1);
    const QString mangled = s.mid(open + 1, plus - open - 1);
    return file + QStringLiteral(": ") + demangle(mangled.toUtf8().constData()) + s.mid(plus, close - plus) +
           s.mid(close + 1);
}

struct Described {
    QString type;
    QString message;
    QString stack;
};

Described describe(std::exception_ptr exc)
{
    Described d;
    try {
        std::rethrow_exception(exc);
    } catch (const Error& e) {
        d = {demangle(typeid(e).name()), QString::fromUtf8(e.what()), e.stack()};
    } catch (const std::exception& e) {
        d = {demangle(typeid(e).name()), QString::fromUtf8(e.what()), {}};
    } catch (...) {
        // For a thrown value of non-class type, the type comes from the C++ runtime's record of
        // the current exception.
        const std::type_info* t = abi::__cxa_current_exception_type();
        d = {t ? demangle(t->name()) : QStringLiteral("?"), QStringLiteral("(nieznany wyjątek)"), {}};
    }
    return d;
}

}  // namespace

QString capture_stack(int skip_frames)
{
#ifdef VELMORA_HAVE_BACKTRACE
    void* frames[64];
    const int n = backtrace(frames, 64);
    std::unique_ptr<char*, decltype(&std::free)> names(backtrace_symbols(frames, n), &std::free);
    if (!names) return {};
    QStringList lines;
    // Innermost first from backtrace(); reports list the most recent call last. Frame 0 is us.
    for (int i = n - 1; i >= 1 + skip_frames; --i) lines << QStringLiteral("  ") + readable_frame(names.get()[i]);
    return lines.join(u'\n');
#else
    (void)skip_frames;
    return {};
#endif
}

// Skipping one frame leaves the constructor out of the recorded stack.
Error::Error(const std::string& message) : std::runtime_error(message), _stack(capture_stack(1)) {}
Error::Error(const QString& message) : Error(message.toStdString()) {}

QString describe_failure(std::exception_ptr exc)
{
    if (!exc) return QStringLiteral("(brak tracebacku)");
    const Described d = describe(exc);
    QString text = QStringLiteral("Traceback (most recent call last):\n");
    text += d.stack.isEmpty() ? QStringLiteral("  (stos niedostępny: wyjątek spoza programu)") : d.stack;
    text += u'\n' + d.type + QStringLiteral(": ") + d.message;
    return text;
}

QString short_failure(std::exception_ptr exc)
{
    if (!exc) return {};
    const Described d = describe(exc);
    return d.type + QStringLiteral(": ") + d.message;
}

}  // namespace velmora
