// One holder for every handle the program owns: the handle is given back with its Free when the
// holder's scope ends. Move-only. Kernel handles (events, threads, files, mappings) are held by
// KernelHandle; GDI objects, icons and memory DCs by the holders in gdi.h.
#pragma once

#include <windows.h>

#include <utility>

namespace jv {

template <typename Handle, typename Free>
class Owned {
public:
    Owned() = default;
    explicit Owned(Handle handle) : handle_(handle) { }
    ~Owned() { Reset(); }
    Owned(Owned&& other) noexcept : handle_(std::exchange(other.handle_, Handle{})) { }
    Owned& operator=(Owned&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.handle_, Handle{}));
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    Handle Get() const { return handle_; }
    explicit operator bool() const { return handle_ != Handle{}; }
    // Gives the handle up without freeing it.
    Handle Release() { return std::exchange(handle_, Handle{}); }
    void Reset(Handle handle = Handle{})
    {
        if (handle_ != Handle{})
            Free{}(handle_);
        handle_ = handle;
    }

private:
    Handle handle_ = Handle{};
};

// CreateFile's failure value is INVALID_HANDLE_VALUE, the other calls' nullptr: a holder given
// either holds nothing.
struct CloseKernelHandle {
    void operator()(HANDLE handle) const
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
};
using KernelHandle = Owned<HANDLE, CloseKernelHandle>;

// A kernel handle from a call that fails with INVALID_HANDLE_VALUE, held as nothing then.
inline KernelHandle HoldFile(HANDLE handle)
{
    return KernelHandle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

}  // namespace jv
