/*
 * Maps a border code to window frame bits and applies them. A code indexes a six-entry table, and
 * anything outside it means no frame. Applying clears only the frame bits in each style word and
 * keeps the rest, and the frame is refreshed only for a word that actually changed.
 */
#include "player/flash_host/border_style.h"

namespace jv::flash {
namespace {

constexpr DWORD kFrameExtendedBits = WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME | WS_EX_STATICEDGE;
constexpr DWORD kFrameStyleBits = WS_BORDER;
constexpr UINT kFrameChanged = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;

constexpr BorderStyle kBorderStyles[] = {
    {0, 0},
    {WS_EX_CLIENTEDGE, 0},
    {WS_EX_DLGMODALFRAME, 0},
    {WS_EX_STATICEDGE, 0},
    {WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME, 0},
    {0, WS_BORDER},
};

void ReplaceBits(HWND window, int index, DWORD mask, DWORD bits)
{
    auto old = static_cast<DWORD>(GetWindowLongA(window, index));
    DWORD updated = (old & ~mask) | bits;
    if (updated != old) {
        SetWindowLongA(window, index, static_cast<LONG>(updated));
        SetWindowPos(window, nullptr, 0, 0, 0, 0, kFrameChanged);
    }
}

}  // namespace

BorderStyle BorderStyleFor(int code)
{
    if (code < 0 || code >= static_cast<int>(sizeof kBorderStyles / sizeof kBorderStyles[0])) {
        return {0, 0};
    }
    return kBorderStyles[code];
}

void ApplyBorderStyle(HWND window, int code)
{
    BorderStyle wanted = BorderStyleFor(code);
    // For example, code 1 on a window with WS_BORDER: the extended word gains WS_EX_CLIENTEDGE and
    // the style word loses WS_BORDER, and each of the two changes calls SetWindowPos.
    ReplaceBits(window, GWL_EXSTYLE, kFrameExtendedBits, wanted.extendedStyle);
    ReplaceBits(window, GWL_STYLE, kFrameStyleBits, wanted.style);
}

}  // namespace jv::flash
