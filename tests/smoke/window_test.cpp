// Proves the Windows side runs here: a real window under Wine, its text set and read back
// through the wide API as code page 936.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring Widen(const std::string& text)
{
    std::wstring wide(text.size(), L'\0');
    int n = MultiByteToWideChar(936, 0, text.data(), int(text.size()), wide.data(), int(wide.size()));
    wide.resize(n > 0 ? n : 0);
    return wide;
}

std::string Narrow(const std::wstring& wide)
{
    int n = WideCharToMultiByte(936, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(n > 0 ? n : 0, '\0');
    WideCharToMultiByte(936, 0, wide.data(), int(wide.size()), text.data(), n, nullptr, nullptr);
    return text;
}

}  // namespace

TEST(WindowSmoke, TextRoundTripsAsCodePage936)
{
    const std::string caption = "是否要播放此教程";
    HWND window = CreateWindowExW(0, L"STATIC", Widen(caption).c_str(), WS_POPUP, 0, 0, 100, 20, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window, nullptr) << "no window: is DISPLAY set?";
    wchar_t buffer[64] = {};
    int length = GetWindowTextW(window, buffer, 64);
    EXPECT_EQ(Narrow(std::wstring(buffer, length)), caption);
    EXPECT_TRUE(DestroyWindow(window));
}
