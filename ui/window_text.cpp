#include "ui/window_text.h"

#include <algorithm>

namespace ui {

std::wstring WindowText(HWND window)
{
    const int length = window ? GetWindowTextLengthW(window) : 0;
    if (length <= 0)
        return {};
    std::wstring text(std::size_t(length) + 1, L'\0');
    text.resize(std::size_t(std::max(GetWindowTextW(window, text.data(), length + 1), 0)));
    return text;
}

}  // namespace ui
