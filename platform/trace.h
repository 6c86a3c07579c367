// The call trace: when switched on, every traced USER and GDI call is
// recorded as one line "Name(arg, arg, ...)".
#ifndef W16_TRACE_H
#define W16_TRACE_H

#include <initializer_list>
#include <string>
#include <type_traits>

namespace w16 {

struct TraceArg {
    std::string text;
    template <class T, class = std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>>>
    TraceArg(T v) : text(std::to_string(static_cast<long long>(v))) {}
    TraceArg(const char* s);
    TraceArg(const std::string& s) : TraceArg(s.c_str()) {}
};

bool traceEnabled();
void traceCall(const char* name, std::initializer_list<TraceArg> args);

// The trace holds the program's calls: while a procedure of the window
// system's own classes (the controls, the MDI client) runs, the calls it
// makes are left out; a program's procedure called from inside it is traced
// again.
class TraceScope {
public:
    explicit TraceScope(bool systemProcedure);
    ~TraceScope();
    TraceScope(const TraceScope&) = delete;
    TraceScope& operator=(const TraceScope&) = delete;

private:
    int saved_;
};

}  // namespace w16

#define W16_TRACE(name, ...)                                                                  \
    do {                                                                                      \
        if (::w16::traceEnabled()) ::w16::traceCall(name, {__VA_ARGS__});                     \
    } while (0)

#endif
