#include "player/flash_host/call_words.h"

extern "C" void JvFlashCallWords(const void* address, const std::uintptr_t* words, std::size_t count,
                                 jv::flash::CallResult* result, int popReal);

#if defined(__i386__)

// esi and edi are saved below ebp, and esp is rebuilt from ebp after the call: the callee's
// cleanup convention does not matter. The words are 16-byte aligned at the call.
asm(R"(
    .text
    .globl _JvFlashCallWords
    .def _JvFlashCallWords; .scl 2; .type 32; .endef
_JvFlashCallWords:
    pushl %ebp
    movl %esp, %ebp
    pushl %esi
    pushl %edi
    movl 16(%ebp), %ecx
    leal 0(,%ecx,4), %eax
    subl %eax, %esp
    andl $-16, %esp
    movl 12(%ebp), %esi
    movl %esp, %edi
    rep movsl
    call *8(%ebp)
    movl 20(%ebp), %ecx
    movl %eax, (%ecx)
    movl %edx, 4(%ecx)
    cmpl $0, 24(%ebp)
    je 1f
    fstpl 8(%ecx)
1:
    leal -8(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebp
    ret
)");

#elif defined(__x86_64__)

// Windows x64: rcx address, rdx words, r8 count, r9 result. The address and the result pointer
// wait in the caller's home slots. The area below the frame holds the 32-byte home area and the
// words beyond the fourth.
asm(R"(
    .text
    .globl JvFlashCallWords
    .def JvFlashCallWords; .scl 2; .type 32; .endef
    .seh_proc JvFlashCallWords
JvFlashCallWords:
    pushq %rbp
    .seh_pushreg %rbp
    pushq %rsi
    .seh_pushreg %rsi
    pushq %rdi
    .seh_pushreg %rdi
    movq %rsp, %rbp
    .seh_setframe %rbp, 0
    .seh_endprologue
    movq %rcx, 32(%rbp)
    movq %r9, 56(%rbp)
    movq %r8, %rax
    cmpq $4, %rax
    jae 1f
    movq $4, %rax
1:
    shlq $3, %rax
    subq %rax, %rsp
    andq $-16, %rsp
    movq %r8, %rcx
    subq $4, %rcx
    jbe 2f
    leaq 32(%rdx), %rsi
    leaq 32(%rsp), %rdi
    rep movsq
2:
    movq 24(%rdx), %r9
    movq 16(%rdx), %r8
    movq (%rdx), %rcx
    movq 8(%rdx), %rdx
    movq %rcx, %xmm0
    movq %rdx, %xmm1
    movq %r8, %xmm2
    movq %r9, %xmm3
    call *32(%rbp)
    movq 56(%rbp), %rcx
    movq %rax, (%rcx)
    movsd %xmm0, 8(%rcx)
    movq %rbp, %rsp
    popq %rdi
    popq %rsi
    popq %rbp
    ret
    .seh_endproc
)");

#else
#error "flash.dll supports i686 and x86_64 only"
#endif

namespace jv::flash {

CallResult CallWords(const void* address, const std::uintptr_t* words, std::size_t count, bool popReal)
{
    CallResult result{};
    JvFlashCallWords(address, words, count, &result, popReal ? 1 : 0);
    return result;
}

}  // namespace jv::flash
