// CallAddress against callees that remove their own arguments (stdcall) and callees that leave
// them (cdecl), with 0 to 9 parameters: arguments arrive in order, the result comes back whole,
// and the caller's stack pointer is where it was.
#include "loader/call_address.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace jv {
namespace {

using Word = std::uintptr_t;

#if defined(__i386__)
// On 32-bit x86 the two conventions differ in who removes the arguments; elsewhere both macros are
// empty and the callees share the platform's single convention.
#define JV_STDCALL __attribute__((stdcall))
#define JV_CDECL   __attribute__((cdecl))
#else
#define JV_STDCALL
#define JV_CDECL
#endif

// The arguments of the latest callee, read back by the tests after each call.
std::vector<Word> seen;

// Records its arguments and returns a hash of them, so a swapped, lost or truncated argument, or a
// cut-down result, changes the value.
Word Record(std::initializer_list<Word> arguments)
{
    seen.assign(arguments);
    // For example, Record({1, 2}) starts at 0x5A000002, then becomes that times 31 plus 1, then
    // that times 31 plus 2.
    Word result = 0x5A000000u + arguments.size();
    for (const Word a : arguments)
        result = result * 31 + a;
    return result;
}

// The same formula as Record over an array, giving the tests their expected result.
Word Expected(const Word* arguments, std::size_t count)
{
    Word result = 0x5A000000u + count;
    for (std::size_t i = 0; i < count; ++i)
        result = result * 31 + arguments[i];
    return result;
}

// One callee per parameter count and convention.
#define JV_CALLEES(CONVENTION, PREFIX)                                                                                 \
    Word CONVENTION PREFIX##0()                                                                                        \
    {                                                                                                                  \
        return Record({});                                                                                             \
    }                                                                                                                  \
    Word CONVENTION PREFIX##1(Word a)                                                                                  \
    {                                                                                                                  \
        return Record({a});                                                                                            \
    }                                                                                                                  \
    Word CONVENTION PREFIX##2(Word a, Word b)                                                                          \
    {                                                                                                                  \
        return Record({a, b});                                                                                         \
    }                                                                                                                  \
    Word CONVENTION PREFIX##3(Word a, Word b, Word c)                                                                  \
    {                                                                                                                  \
        return Record({a, b, c});                                                                                      \
    }                                                                                                                  \
    Word CONVENTION PREFIX##4(Word a, Word b, Word c, Word d)                                                          \
    {                                                                                                                  \
        return Record({a, b, c, d});                                                                                   \
    }                                                                                                                  \
    Word CONVENTION PREFIX##5(Word a, Word b, Word c, Word d, Word e)                                                  \
    {                                                                                                                  \
        return Record({a, b, c, d, e});                                                                                \
    }                                                                                                                  \
    Word CONVENTION PREFIX##6(Word a, Word b, Word c, Word d, Word e, Word f)                                          \
    {                                                                                                                  \
        return Record({a, b, c, d, e, f});                                                                             \
    }                                                                                                                  \
    Word CONVENTION PREFIX##7(Word a, Word b, Word c, Word d, Word e, Word f, Word g)                                  \
    {                                                                                                                  \
        return Record({a, b, c, d, e, f, g});                                                                          \
    }                                                                                                                  \
    Word CONVENTION PREFIX##8(Word a, Word b, Word c, Word d, Word e, Word f, Word g, Word h)                          \
    {                                                                                                                  \
        return Record({a, b, c, d, e, f, g, h});                                                                       \
    }                                                                                                                  \
    Word CONVENTION PREFIX##9(Word a, Word b, Word c, Word d, Word e, Word f, Word g, Word h, Word i)                  \
    {                                                                                                                  \
        return Record({a, b, c, d, e, f, g, h, i});                                                                    \
    }

// Defines Std0 to Std9 with the stdcall attribute and Cdecl0 to Cdecl9 with cdecl; the digit is
// the parameter count.
JV_CALLEES(JV_STDCALL, Std)
JV_CALLEES(JV_CDECL, Cdecl)

template <typename... F>
std::vector<Word> Addresses(F... functions)
{
    // Function addresses as integers, so a vector's index equals the callee's parameter count.
    return {reinterpret_cast<Word>(functions)...};
}

const std::vector<Word> kStdcallees = Addresses(Std0, Std1, Std2, Std3, Std4, Std5, Std6, Std7, Std8, Std9);
const std::vector<Word> kCdeclees =
    Addresses(Cdecl0, Cdecl1, Cdecl2, Cdecl3, Cdecl4, Cdecl5, Cdecl6, Cdecl7, Cdecl8, Cdecl9);

// Each argument fills different bytes, and one sets the top bit of a 32-bit word, so mixed-up,
// shifted or sign-extended arguments show in the hash.
constexpr std::array<Word, 9> kArguments = {
    0x11, 0x2200, 0x330000, 0x44000000, 0x55, 0x6600, 0x770000, static_cast<Word>(0x88000000u), 0x99};

TEST(CallAddress, PassesArgumentsInOrderAndReturnsTheResult)
{
    // Every convention with every parameter count from 0 to 9.
    for (const auto* callees : {&kStdcallees, &kCdeclees}) {
        for (std::size_t count = 0; count < callees->size(); ++count) {
            SCOPED_TRACE(testing::Message() << (callees == &kStdcallees ? "stdcall " : "cdecl ") << count);
            // All nine arguments are always passed; a callee with fewer parameters must see
            // exactly the first count of them.
            const Word result =
                CallAddress((*callees)[count], kArguments[0], kArguments[1], kArguments[2], kArguments[3],
                            kArguments[4], kArguments[5], kArguments[6], kArguments[7], kArguments[8]);
            EXPECT_EQ(seen, std::vector<Word>(kArguments.begin(), kArguments.begin() + count));
            EXPECT_EQ(result, Expected(kArguments.data(), count));
        }
    }
}

TEST(CallAddress, OmittedArgumentsAreZero)
{
    // Only two arguments are given, so the nine-parameter callee must see 7, 8 and then seven
    // zeros.
    CallAddress(kStdcallees[9], 7, 8);
    EXPECT_EQ(seen, (std::vector<Word>{7, 8, 0, 0, 0, 0, 0, 0, 0}));
}

Word JV_CDECL ReturnsAllBits()
{
    // A value using nearly every bit of the word, for example 0xFFFFFFFE on 32-bit, so any
    // narrowing of the result shows.
    return ~Word{0} - 1;
}

TEST(CallAddress, ReturnsThePointerSizedResultWhole)
{
    EXPECT_EQ(CallAddress(reinterpret_cast<Word>(ReturnsAllBits)), ~Word{0} - 1);
}

#if defined(__i386__)
// Calls CallAddress as compiled code would (ten words pushed, 40 bytes removed by the caller
// afterwards) and reports how far esp moved; esi carries the original value across the call.
struct CallFrame {
    // The field offsets are those the assembly reads: callAddress at 0, address at 4 and arguments
    // from 8 to 40.
    Word callAddress;
    Word address;
    Word arguments[9];
};

// Pushes arguments[8] first and address last, so the address sits lowest like a first argument,
// then calls CallAddress; the result comes back in eax.
std::intptr_t StackDrift(const CallFrame& frame, Word& result)
{
    std::intptr_t drift = 0;
    // esi saves esp before the pushes; after the caller-style 40-byte removal, ecx becomes esp
    // minus esi, and esp is restored from esi so the test continues even when the stack drifted.
    asm volatile("movl %%esp, %%esi\n\t"
                 "pushl 40(%[frame])\n\t"
                 "pushl 36(%[frame])\n\t"
                 "pushl 32(%[frame])\n\t"
                 "pushl 28(%[frame])\n\t"
                 "pushl 24(%[frame])\n\t"
                 "pushl 20(%[frame])\n\t"
                 "pushl 16(%[frame])\n\t"
                 "pushl 12(%[frame])\n\t"
                 "pushl 8(%[frame])\n\t"
                 "pushl 4(%[frame])\n\t"
                 "call *0(%[frame])\n\t"
                 "addl $40, %%esp\n\t"
                 "movl %%esp, %%ecx\n\t"
                 "subl %%esi, %%ecx\n\t"
                 "movl %%esi, %%esp\n\t"
                 : "=&a"(result), "=&c"(drift)
                 : [frame] "b"(&frame)
                 : "edx", "esi", "memory", "cc");
    return drift;
}

TEST(CallAddress, CallersStackIsIntactWhateverTheCalleeRemoved)
{
    for (const auto* callees : {&kStdcallees, &kCdeclees}) {
        for (std::size_t count = 0; count < callees->size(); ++count) {
            SCOPED_TRACE(testing::Message() << (callees == &kStdcallees ? "stdcall " : "cdecl ") << count);
            // The frame calls CallAddress through its address, with the callee's address as
            // CallAddress's first argument.
            CallFrame frame{reinterpret_cast<Word>(&CallAddress), (*callees)[count], {}};
            std::copy(kArguments.begin(), kArguments.end(), frame.arguments);
            Word result = 0;
            // A drift of 0 means CallAddress leaves the stack as its caller expects, whether the
            // callee removed its own arguments (Std9 removes 36 bytes) or left them.
            EXPECT_EQ(StackDrift(frame, result), 0);
            EXPECT_EQ(result, Expected(kArguments.data(), count));
        }
    }
}
#endif

// Many calls in one frame: any drift in the stack pointer would corrupt these locals or the
// return address long before the loop ends.
TEST(CallAddress, RepeatedCallsKeepLocalsIntact)
{
    // volatile makes each check read the locals back from the stack frame, where a drifting stack
    // pointer would have overwritten them.
    volatile Word canary[4] = {0xC0FFEE, 0xBADF00D, 0x600DF00D, 0xFEEDFACE};
    Word total = 0;
    // Even rounds call stdcall callees with 0, 2, 4, 6 or 8 parameters and odd rounds cdecl
    // callees with 1, 3, 5, 7 or 9, since round % 10 keeps round's parity.
    for (int round = 0; round < 2000; ++round) {
        const auto& callees = round % 2 == 0 ? kStdcallees : kCdeclees;
        total += CallAddress(callees[round % 10], static_cast<Word>(round), 2, 3, 4, 5, 6, 7, 8, 9);
    }
    // A nonzero total shows the calls ran and returned their results.
    EXPECT_NE(total, 0u);
    EXPECT_EQ(canary[0], 0xC0FFEEu);
    EXPECT_EQ(canary[1], 0xBADF00Du);
    EXPECT_EQ(canary[2], 0x600DF00Du);
    EXPECT_EQ(canary[3], 0xFEEDFACEu);
}

}  // namespace
}  // namespace jv
