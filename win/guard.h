// Exceptions stop where the system calls into the program. A window procedure runs its body through
// Guarded, so a handler that fails (out of memory, say) loses its one message, never the process; a
// COM method runs its body through GuardedCom, so the failure reaches the caller as an error result.
#pragma once

#include <windows.h>

#include <new>

namespace jv {

template <class Body>
LRESULT Guarded(Body&& body, LRESULT failed = 0) noexcept
{
    try {
        return body();
    } catch (...) {
        return failed;
    }
}

template <class Body>
HRESULT GuardedCom(Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace jv
