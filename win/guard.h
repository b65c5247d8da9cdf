// Exceptions stop where the system calls into the program. A window procedure runs its body through
// Guarded, so a handler that fails (out of memory, say) loses its one message, never the process; a
// COM method runs its body through GuardedCom, so the failure reaches the caller as an error result.
// Everything else that must not throw (a thread procedure, a noexcept function over code that
// allocates) runs its body through NoThrow, which gives one result for every failure.
#pragma once

#include <windows.h>

#include <new>
#include <type_traits>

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

// The body's result; when an exception leaves it, `failed` instead: a value of the body's result
// type, or a function giving one (or, for a body with no result, doing what a failure needs). That
// function runs outside the try and must not throw itself.
template <class Body, class Failed>
auto NoThrow(Body&& body, Failed&& failed) noexcept -> std::invoke_result_t<Body&>
{
    using Result = std::invoke_result_t<Body&>;
    try {
        return body();
    } catch (...) { }
    if constexpr (std::is_invocable_v<Failed&>)
        return failed();
    else
        return Result(std::forward<Failed>(failed));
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
