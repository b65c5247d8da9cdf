// The few memory routines the compiler may call on its own; flash.dll links no C runtime.
#include <cstddef>

extern "C" {

// Kept out of the optimiser's pattern matching, which would turn these loops into calls to
// themselves.
__attribute__((optimize("no-tree-loop-distribute-patterns"))) void* memset(void* target, int value, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*>(target);
    while (size-- != 0)
        *bytes++ = static_cast<unsigned char>(value);
    return target;
}

__attribute__((optimize("no-tree-loop-distribute-patterns"))) void* memcpy(void* target, const void* source,
                                                                           std::size_t size)
{
    auto* to = static_cast<unsigned char*>(target);
    const auto* from = static_cast<const unsigned char*>(source);
    while (size-- != 0)
        *to++ = *from++;
    return target;
}

int memcmp(const void* left, const void* right, std::size_t size)
{
    const auto* a = static_cast<const unsigned char*>(left);
    const auto* b = static_cast<const unsigned char*>(right);
    for (; size != 0; --size, ++a, ++b) {
        if (*a != *b)
            return *a < *b ? -1 : 1;
    }
    return 0;
}

}  // extern "C"
