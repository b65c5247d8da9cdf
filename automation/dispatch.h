// Late-bound automation: creating an object from its ProgID and reaching its properties and
// methods by member name through IDispatch.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <initializer_list>

#include "automation/variant.h"
#include "win/com_ptr.h"

namespace jv::automation {

// A member reached by name. Its identifier is looked up the first time it is used and kept, so a
// Member must only ever be used with objects of one type.
class Member {
public:
    explicit constexpr Member(const wchar_t* name) : name_(name) { }

    const wchar_t* Name() const { return name_; }
    HRESULT Resolve(IDispatch* object, DISPID& id);

private:
    const wchar_t* name_;
    DISPID id_ = DISPID_UNKNOWN;
};

// Null when the ProgID is unknown or the object cannot be made.
ComPtr<IDispatch> CreateObject(const wchar_t* progId);

// Arguments are listed in call order. `result` may be null for calls whose value is not wanted.
HRESULT GetProperty(IDispatch* object, Member& member, Variant* result,
                    std::initializer_list<const Variant*> arguments = {});
HRESULT PutProperty(IDispatch* object, Member& member, const Variant& value);
HRESULT CallMethod(IDispatch* object, Member& member, Variant* result, std::initializer_list<const Variant*> arguments);

}  // namespace jv::automation
