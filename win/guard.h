// Exceptions stop where the system calls into the program: a window procedure runs its body
// through Guarded, so a handler that fails (out of memory, say) loses its one message, never the
// process.
#pragma once

#include <windows.h>

namespace ui {

template <class Body>
LRESULT Guarded(Body&& body, LRESULT failed = 0) noexcept
{
    try {
        return body();
    } catch (...) {
        return failed;
    }
}

}  // namespace ui
