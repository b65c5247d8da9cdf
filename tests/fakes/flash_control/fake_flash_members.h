// The automation members of the fake control: stored properties and a few methods, enough for
// every argument and result kind the player drives.
#pragma once

#include <oaidl.h>

namespace jv::fake {

enum class MemberKind { kProperty, kReadOnly, kMethod };

struct Member {
    const wchar_t* name;
    DISPID dispid;
    MemberKind kind;
    VARTYPE type;  // property type, or the method's result type (VT_EMPTY for none)
};

const Member* FindMemberByName(const wchar_t* name);
const Member* FindMemberById(DISPID dispid);
int MemberCount();
const Member& MemberAt(int index);

}  // namespace jv::fake
