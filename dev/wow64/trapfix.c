/* Preloaded into the 32-bit Wine processes that qemu-i386 runs.
 *
 * qemu-user delivers fault signals with the trap number of the signal frame left at -1, while
 * Wine's i386 fault handler decides by that number what the fault was: without it a null access
 * looks like an illegal instruction and a stack guard-page touch is retried for ever. This shim
 * wraps the handlers Wine installs for the fault signals and fills in the trap number (and the
 * page-fault error code) from the signal information before passing the signal on.
 *
 * Freestanding on purpose: it builds with the stock compiler and no 32-bit libc headers
 * (gcc -m32 -ffreestanding -c, then ld -m elf_i386 -shared against the 32-bit libc). */

typedef unsigned int u32;
struct siginfo_prefix {
    int signo, errnum, code;
    void* addr;
};
typedef void (*handler_fn)(int, struct siginfo_prefix*, void*);
struct kernel_sigaction {
    handler_fn handler;
    u32 mask[32];
    int flags;
    void (*restorer)(void);
};

extern void* dlsym(void*, const char*);
#define NEXT_SYMBOL     ((void*)-1l)
#define SA_SIGINFO_FLAG 4

enum { SIG_ILL = 4, SIG_TRAP = 5, SIG_BUS = 7, SIG_FPE = 8, SIG_SEGV = 11 };
/* i386 ucontext_t: uc_flags, uc_link, uc_stack (12 bytes), then the general registers. */
enum { GREGS_OFFSET = 20, TRAPNO = 12, ERRCODE = 13 };
enum {
    TRAP_DIVIDE = 0,
    TRAP_DEBUG = 1,
    TRAP_BREAKPOINT = 3,
    TRAP_OVERFLOW = 4,
    TRAP_INVALID_OP = 6,
    TRAP_PROTECTION = 13,
    TRAP_PAGE_FAULT = 14,
    TRAP_FPU = 16,
    TRAP_ALIGNMENT = 17
};

static handler_fn wine_handler[65];
static int (*next_sigaction)(int, const struct kernel_sigaction*, struct kernel_sigaction*);

static int is_fault_signal(int sig)
{
    return sig == SIG_ILL || sig == SIG_TRAP || sig == SIG_BUS || sig == SIG_FPE || sig == SIG_SEGV;
}

static void fill_trap_number(int sig, struct siginfo_prefix* info, int* gregs)
{
    switch (sig) {
    case SIG_SEGV:
        if (info->code == 1 || info->code == 2) { /* SEGV_MAPERR, SEGV_ACCERR */
            gregs[TRAPNO] = TRAP_PAGE_FAULT;
            /* keep the write bit qemu may have given; "present" for an access error; user mode */
            gregs[ERRCODE] = (gregs[ERRCODE] & 2) | (info->code == 2 ? 1 : 0) | 4;
        } else {
            gregs[TRAPNO] = TRAP_PROTECTION;
            gregs[ERRCODE] = 0;
        }
        break;
    case SIG_ILL:
        gregs[TRAPNO] = TRAP_INVALID_OP;
        break;
    case SIG_FPE:
        gregs[TRAPNO] = info->code == 1 ? TRAP_DIVIDE : info->code == 2 ? TRAP_OVERFLOW : TRAP_FPU;
        break;
    case SIG_TRAP:
        gregs[TRAPNO] = info->code == 2 ? TRAP_DEBUG : TRAP_BREAKPOINT;
        break;
    case SIG_BUS:
        gregs[TRAPNO] = TRAP_ALIGNMENT;
        break;
    }
}

static void on_fault(int sig, struct siginfo_prefix* info, void* context)
{
    int* gregs = (int*)((char*)context + GREGS_OFFSET);
    if (gregs[TRAPNO] == -1 || gregs[TRAPNO] == 0)
        fill_trap_number(sig, info, gregs);
    wine_handler[sig](sig, info, context);
}

int sigaction(int sig, const struct kernel_sigaction* act, struct kernel_sigaction* old)
{
    if (!next_sigaction)
        next_sigaction = dlsym(NEXT_SYMBOL, "sigaction");
    int result;
    if (act && is_fault_signal(sig) && (act->flags & SA_SIGINFO_FLAG) && (unsigned long)act->handler > 1 &&
        act->handler != on_fault) {
        struct kernel_sigaction wrapped = *act;
        handler_fn previous = wine_handler[sig];
        wine_handler[sig] = act->handler;
        wrapped.handler = on_fault;
        result = next_sigaction(sig, &wrapped, old);
        if (old && old->handler == on_fault)
            old->handler = previous;
        return result;
    }
    result = next_sigaction(sig, act, old);
    if (old && old->handler == on_fault)
        old->handler = wine_handler[sig];
    return result;
}
