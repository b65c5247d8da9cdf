// Owning holders for COM: an interface pointer that holds one reference, and one thread's use of
// COM. Both are move-only.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <utility>

namespace jv {

template <typename Interface>
class ComPtr {
public:
    ComPtr() = default;
    ~ComPtr() { Reset(); }
    ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) { }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other) {
            Reset();
            pointer_ = std::exchange(other.pointer_, nullptr);
        }
        return *this;
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;

    // Takes over a reference the caller already holds.
    static ComPtr Adopt(Interface* pointer)
    {
        ComPtr held;
        held.pointer_ = pointer;
        return held;
    }
    // Takes a reference of its own.
    static ComPtr Share(Interface* pointer)
    {
        if (pointer)
            pointer->AddRef();
        return Adopt(pointer);
    }

    Interface* Get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

    // For out-parameters: releases what is held and hands out the slot to fill.
    Interface** Receive()
    {
        Reset();
        return &pointer_;
    }
    void Reset()
    {
        // Cleared before Release, so a re-entrant call sees the holder already empty.
        if (Interface* old = std::exchange(pointer_, nullptr))
            old->Release();
    }

private:
    Interface* pointer_ = nullptr;
};

// CoInitialize for the creating thread, undone when the holder goes. A thread whose COM is
// already initialised counts one more use; a thread already in the multithreaded apartment
// refuses (RPC_E_CHANGED_MODE), and then there is nothing to undo: uninitialising there would
// end the owner's COM use instead of ours.
class ComUse {
public:
    ComUse() : initialised_(SUCCEEDED(CoInitialize(nullptr))) { }
    ~ComUse()
    {
        if (initialised_)
            CoUninitialize();
    }
    ComUse(const ComUse&) = delete;
    ComUse& operator=(const ComUse&) = delete;

private:
    bool initialised_;
};

}  // namespace jv
