// The image the Windows tests map from memory: a statically linked C++ DLL whose entry point
// records the notifications it sees, with imports by name and by ordinal and exports in both
// calling conventions.
#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>

extern "C" int DepTwice(int value);  // jv_loader_dep.dll, by name
extern "C" int DepMagic();           // jv_loader_dep.dll, by ordinal 7

namespace {

std::uintptr_t attachBase = 0;
int attachCount = 0;
volatile LONG* detachWatch = nullptr;  // owned by the test; written at detach

struct Constructed {
    Constructed() : value(0xC7) { }
    int value;
};
Constructed constructed;  // run by the C runtime's start-up within the entry point

[[gnu::noinline]] int Thrower(int value)
{
    if (value > 0)
        throw std::runtime_error("thrown inside the mapped image: " + std::to_string(value));
    return value;
}

[[gnu::noinline]] int Middle(int value)
{
    const std::string keep = "unwound through";  // a destructor on the unwind path
    return Thrower(value) + static_cast<int>(keep.size());
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        attachBase = reinterpret_cast<std::uintptr_t>(instance);
        ++attachCount;
    } else if (reason == DLL_PROCESS_DETACH && detachWatch != nullptr) {
        InterlockedIncrement(detachWatch);
    }
    return TRUE;
}

extern "C" __declspec(dllexport) std::uintptr_t AttachBase()
{
    return attachBase;
}

extern "C" __declspec(dllexport) int AttachCount()
{
    return attachCount + constructed.value * 0x100;
}

extern "C" __declspec(dllexport) void WatchDetach(volatile LONG* counter)
{
    detachWatch = counter;
}

// Weighted so that any reordering or loss of an argument changes the result.
extern "C" __declspec(dllexport) int WINAPI WeightedSum6(int a, int b, int c, int d, int e, int f)
{
    return a + 2 * b + 3 * c + 4 * d + 5 * e + 6 * f;
}

extern "C" __declspec(dllexport) int UseImports(int value)
{
    return DepTwice(value) + DepMagic() + static_cast<int>(GetCurrentProcessId() != 0);
}

// Throws and catches a C++ exception across frames of the mapped image.
extern "C" __declspec(dllexport) int ThrowAndCatch(int value)
{
    try {
        return Middle(value);
    } catch (const std::runtime_error& error) {
        return static_cast<int>(std::string(error.what()).size());
    }
}
