// Calls a callback with a run of argument words built at run time (event callbacks take a
// varying number of arguments).
#pragma once

#include <cstddef>
#include <cstdint>

namespace jv::flash {

struct CallResult {
    std::uint64_t integer;  // edx:eax on i686, rax on x86_64
    double real;            // st(0) on i686 (only when asked for), xmm0 on x86_64
};

// The smallest word array CallWords accepts: on x86_64 the first four words are always loaded
// into registers.
inline constexpr std::size_t kMinCallWords = 4;

// Pushes words[0 .. count) so that words[0] is the first parameter and calls `address`. The
// stack is restored from the frame afterwards, so the callee may remove any number of the words
// itself or none. On x86_64 each of the first four words goes to both its integer and its XMM
// register, as for an unprototyped call, so a double parameter arrives whichever it is declared.
// `popReal` (i686 only) stores the x87 result, which only a callee returning a real leaves.
CallResult CallWords(const void* address, const std::uintptr_t* words, std::size_t count, bool popReal);

}  // namespace jv::flash
