// The two objects flash.dll holds for its whole life, made at process attach.
#pragma once

#include "player/flash_host/control_host.h"
#include "player/flash_host/flash_host.h"

namespace jv::flash {

// The host of the current control; ends the process when an export runs before attach.
ControlHost& Host();

// The module's own reference to the hosted control.
ObjectHolder*& ModuleHolder();

// NewObjectHolder for the module: running out of memory is fatal here.
ObjectHolder* NewHolder(IUnknown* object);

}  // namespace jv::flash
