#include "ui/window_text.h"

#include <algorithm>
#include <iterator>

namespace ui {

std::wstring WindowText(HWND window)
{
    if (!window)
        return {};
    // Short texts (a search keyword on every keystroke) in one call; the length is asked only when
    // they fill the buffer.
    wchar_t buffer[256];
    const int copied = GetWindowTextW(window, buffer, int(std::size(buffer)));
    if (copied < int(std::size(buffer)) - 1)
        return std::wstring(buffer, std::size_t(std::max(copied, 0)));
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return {};
    std::wstring text(std::size_t(length) + 1, L'\0');
    text.resize(std::size_t(std::max(GetWindowTextW(window, text.data(), length + 1), 0)));
    return text;
}

}  // namespace ui
