// Loading the system's own libraries from the system folder only. A library found by name in the
// program's folder or the current directory could be anyone's: a portable copy runs from a
// Downloads folder where web pages drop files.
#pragma once

#include <windows.h>

#include <type_traits>

namespace jv {

// From here on, every library this process loads by name, and every library those load, comes from
// the system folder only: SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32) where the system
// has it (Windows 8 and later, Windows 7 with its 2011 security update), otherwise at least not
// from the current directory (SetDllDirectoryW with an empty text). Returns whether the system
// folder alone is searched now. Call it first thing in the entry point.
bool RestrictLibrarySearch();

// The system library of this file name (no folder: "wininet.dll", "ATL.DLL"), loaded from the
// system folder whatever the search order is; nullptr when it is not there, or when name holds a
// folder. The library stays loaded for the life of the process.
HMODULE LoadSystemLibrary(const char* name);

// The function `name` that `module` exports, as a pointer of type Function; nullptr when module is
// nullptr or does not export it. For functions that newer systems have and older ones lack, and
// for libraries loaded only when first needed.
template <typename Function>
Function SystemFunction(HMODULE module, const char* name)
{
    static_assert(std::is_function_v<std::remove_pointer_t<Function>>, "a pointer to a function");
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace jv
