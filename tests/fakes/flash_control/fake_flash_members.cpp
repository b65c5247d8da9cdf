/*
 * Holds the fake control's fixed table of automation members, each entry giving its name, dispatch
 * id, kind and variant type, and answers lookups against it. Name lookup ignores case, id lookup
 * is exact, and both scan the table in order and return a pointer to the first match or null.
 * MemberCount and MemberAt let callers walk every entry by position. Returned pointers and
 * references point into static storage, so they stay valid for the life of the program.
 */
#include "tests/fakes/flash_control/fake_flash_members.h"

#include <cwchar>

namespace jv::fake {
namespace {

// Each name and each id occurs once, so the first-match scans are unambiguous; ids need not be
// positive or contiguous, as ReadyState's -525 and the gap between 0xad and 0x201 show.
constexpr Member kMembers[] = {
    {L"ReadyState", -525, MemberKind::kReadOnly, VT_I4},
    {L"TotalFrames", 0x7c, MemberKind::kReadOnly, VT_I4},
    {L"Playing", 0x7d, MemberKind::kProperty, VT_BOOL},
    {L"Quality", 0x69, MemberKind::kProperty, VT_I4},
    {L"ScaleMode", 0x78, MemberKind::kProperty, VT_I4},
    {L"AlignMode", 0x79, MemberKind::kProperty, VT_I4},
    {L"BackgroundColor", 0x7b, MemberKind::kProperty, VT_I4},
    {L"Loop", 0x6a, MemberKind::kProperty, VT_BOOL},
    {L"Movie", 0x66, MemberKind::kProperty, VT_BSTR},
    {L"FrameNum", 0x6b, MemberKind::kProperty, VT_I4},
    {L"WMode", 0x85, MemberKind::kProperty, VT_BSTR},
    {L"SAlign", 0x86, MemberKind::kProperty, VT_BSTR},
    {L"Menu", 0x87, MemberKind::kProperty, VT_BOOL},
    {L"Base", 0x88, MemberKind::kProperty, VT_BSTR},
    {L"Scale", 0x89, MemberKind::kProperty, VT_BSTR},
    {L"DeviceFont", 0x8a, MemberKind::kProperty, VT_BOOL},
    {L"EmbedMovie", 0x8b, MemberKind::kProperty, VT_BOOL},
    {L"BGColor", 0x8c, MemberKind::kProperty, VT_BSTR},
    {L"Quality2", 0x8d, MemberKind::kProperty, VT_BSTR},
    {L"FlashVars", 0xaa, MemberKind::kProperty, VT_BSTR},
    {L"AllowScriptAccess", 0xab, MemberKind::kProperty, VT_BSTR},
    {L"MovieData", 0xbe, MemberKind::kProperty, VT_BSTR},
    {L"SeamlessTabbing", 0xc0, MemberKind::kProperty, VT_BOOL},
    {L"Profile", 0xc2, MemberKind::kProperty, VT_BOOL},
    {L"ProfileAddress", 0xc3, MemberKind::kProperty, VT_BSTR},
    {L"ProfilePort", 0xc4, MemberKind::kProperty, VT_I4},
    {L"AllowNetworking", 0xc9, MemberKind::kProperty, VT_BSTR},
    {L"AllowFullScreen", 0xca, MemberKind::kProperty, VT_BSTR},
    {L"CurrentFrame", 0x80, MemberKind::kReadOnly, VT_I4},
    {L"IsPlaying", 0x81, MemberKind::kMethod, VT_BOOL},
    {L"PercentLoaded", 0x82, MemberKind::kMethod, VT_I4},
    {L"FlashVersion", 0x84, MemberKind::kMethod, VT_I4},
    {L"Play", 0x70, MemberKind::kMethod, VT_EMPTY},
    {L"Stop", 0x71, MemberKind::kMethod, VT_EMPTY},
    {L"GotoFrame", 0x7f, MemberKind::kMethod, VT_EMPTY},
    {L"SetVariable", 0x97, MemberKind::kMethod, VT_EMPTY},
    {L"GetVariable", 0x98, MemberKind::kMethod, VT_BSTR},
    {L"TGetPropertyNum", 0xac, MemberKind::kMethod, VT_R8},
    {L"TSetPropertyNum", 0xad, MemberKind::kMethod, VT_EMPTY},
    // Known by name only: they answer VT_EMPTY unless IFakeFlash::SetAnswer says otherwise.
    {L"SetZoomRect", 0x201, MemberKind::kMethod, VT_EMPTY},
    {L"Zoom", 0x202, MemberKind::kMethod, VT_EMPTY},
    {L"Pan", 0x203, MemberKind::kMethod, VT_EMPTY},
    {L"Back", 0x204, MemberKind::kMethod, VT_EMPTY},
    {L"Forward", 0x205, MemberKind::kMethod, VT_EMPTY},
    {L"Rewind", 0x206, MemberKind::kMethod, VT_EMPTY},
    {L"StopPlay", 0x207, MemberKind::kMethod, VT_EMPTY},
    {L"FrameLoaded", 0x208, MemberKind::kMethod, VT_BOOL},
    {L"LoadMovie", 0x209, MemberKind::kMethod, VT_EMPTY},
    {L"TGotoFrame", 0x20a, MemberKind::kMethod, VT_EMPTY},
    {L"TGotoLabel", 0x20b, MemberKind::kMethod, VT_EMPTY},
    {L"TCurrentFrame", 0x20c, MemberKind::kMethod, VT_I4},
    {L"TPlay", 0x20d, MemberKind::kMethod, VT_EMPTY},
    {L"TStopPlay", 0x20e, MemberKind::kMethod, VT_EMPTY},
    {L"TSetProperty", 0x20f, MemberKind::kMethod, VT_EMPTY},
    {L"TGetProperty", 0x210, MemberKind::kMethod, VT_BSTR},
    {L"TCallFrame", 0x211, MemberKind::kMethod, VT_EMPTY},
    {L"TCallLabel", 0x212, MemberKind::kMethod, VT_EMPTY},
    {L"TGetPropertyAsNumber", 0x213, MemberKind::kMethod, VT_R8},
    {L"GetInlineData", 0x214, MemberKind::kMethod, VT_DISPATCH},
    {L"EnforceLocalSecurity", 0x215, MemberKind::kMethod, VT_EMPTY},
    {L"CallFunction", 0x216, MemberKind::kMethod, VT_BSTR},
    {L"SetReturnValue", 0x217, MemberKind::kMethod, VT_EMPTY},
    {L"SetInlineData", 0x218, MemberKind::kMethod, VT_EMPTY},
};

}  // namespace

// Compares with _wcsicmp, so L"movie" finds the Movie entry at 0x66, while L"Quality2" matches
// only its own entry and not Quality, because the whole string must match; name must point to a
// terminated string.
const Member* FindMemberByName(const wchar_t* name)
{
    for (const Member& member : kMembers) {
        if (_wcsicmp(member.name, name) == 0)
            return &member;
    }
    return nullptr;
}

// Plain equality on the id, so FindMemberById(0x7d) returns Playing, and an id not in the table,
// such as 0x200, returns null.
const Member* FindMemberById(DISPID dispid)
{
    for (const Member& member : kMembers) {
        if (member.dispid == dispid)
            return &member;
    }
    return nullptr;
}

// The sizeof ratio is fixed at compile time and follows the table as entries are added; for the
// table as written it is 63.
int MemberCount()
{
    return static_cast<int>(sizeof kMembers / sizeof kMembers[0]);
}

// No bounds check here: index must lie in [0, MemberCount()), and MemberAt(0) is ReadyState.
const Member& MemberAt(int index)
{
    return kMembers[index];
}

}  // namespace jv::fake
