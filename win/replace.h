// The one way a test replaces a system call. The program reaches each such call (opening a URL, a
// message box, the end of the program, the newer DPI functions, the high-contrast queries) through
// a function pointer, or a table of them, that starts at the real function and that the program
// never changes; a test sets one for a scope with Replace, which puts the old value back when the
// scope ends.
#pragma once

#include <utility>

namespace jv {

template <typename T>
class Replace {
public:
    Replace(T& slot, T value) : slot_(slot), saved_(std::exchange(slot, std::move(value))) { }
    ~Replace() { slot_ = std::move(saved_); }
    Replace(const Replace&) = delete;
    Replace& operator=(const Replace&) = delete;

private:
    T& slot_;
    T saved_;
};

}  // namespace jv
