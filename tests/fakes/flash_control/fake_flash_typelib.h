// Type information of the fake control, built at run time with the system's type library
// writer (no MIDL): the automation dispinterface, the event dispinterface and the class.
#pragma once

#include <oaidl.h>

namespace jv::fake {

struct FakeFlashTypes {
    ITypeInfo* automation;  // kDiidFakeFlash
    ITypeInfo* events;      // kDiidFakeFlashEvents
    ITypeInfo* coclass;     // default: automation; default source: events
};

// Built once per process for each event-result choice and kept for the process's life.
const FakeFlashTypes* GetFakeFlashTypes(bool eventResults);

}  // namespace jv::fake
