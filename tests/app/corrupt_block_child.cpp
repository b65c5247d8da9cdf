// Runs the real program sequence with a player made from a damaged copy of the stored flash.dll
// image, so the parent test can see that the program still starts, works and ends normally.
//   usage: app.corrupt_block_child.exe empty|truncated|dos-magic|pe-signature|import-name REPORT_FILE
// Once MainWindow runs it opens PlayerWindow (whose creation handler drives the player), presses
// its start and close buttons, then closes MainWindow with Esc. What it saw of the player is
// written to REPORT_FILE as "key value" lines by an exit routine behind ExitCleanup.
// Exit code 3: the damage could not be applied to this build's image.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_window.h"
#include "app/player_slot.h"
#include "app/player_window.h"
#include "app/startup.h"
#include "app/web_server.h"
#include "player/flash_host/flash_module_block.h"
#include "player/flash_player.h"
#include "tests/support/message_pump.h"
#include "ui/form.h"
#include "ui/runtime.h"

namespace {

std::vector<std::uint8_t> image;
std::wstring reportPath;
std::map<std::string, long long> seen;

std::span<const std::uint8_t> DamagedImage()
{
    return image;
}

std::uint32_t Read32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
}

// File offset of an address of the image, 0 when no section holds it.
std::size_t FileOffset(std::uint32_t rva)
{
    const std::uint32_t nt = Read32(image, 60);
    const std::uint32_t sections = image[nt + 6] | image[nt + 7] << 8;
    const std::size_t table = nt + 24 + (image[nt + 20] | image[nt + 21] << 8);
    for (std::uint32_t i = 0; i < sections; ++i) {
        const std::size_t header = table + 40 * i;
        const std::uint32_t address = Read32(image, header + 12);
        const std::uint32_t rawSize = Read32(image, header + 16);
        if (rva >= address && rva - address < rawSize)
            return Read32(image, header + 20) + (rva - address);
    }
    return 0;
}

// File offset of the name of an imported library in the import directory, 0 when not imported.
// The library's name also occurs as a plain string elsewhere in the image, hence the walk.
std::size_t ImportNameOffset(std::string_view library)
{
    const std::uint32_t nt = Read32(image, 60);
    const std::size_t optional = nt + 24;
    const bool pe32Plus = (image[optional] | image[optional + 1] << 8) == 0x20B;
    const std::size_t importEntry = optional + (pe32Plus ? 112 : 96) + 8;
    std::size_t descriptor = FileOffset(Read32(image, importEntry));
    for (; descriptor != 0 && descriptor + 20 <= image.size(); descriptor += 20) {
        const std::uint32_t nameRva = Read32(image, descriptor + 12);
        if (nameRva == 0)
            break;
        const std::size_t name = FileOffset(nameRva);
        if (name == 0 || name + library.size() >= image.size())
            continue;
        const auto sameLetter = [](char a, std::uint8_t b) {
            return std::toupper(static_cast<unsigned char>(a)) == std::toupper(b);
        };
        const bool same = std::equal(library.begin(), library.end(), image.begin() + std::ptrdiff_t(name), sameLetter);
        if (same && image[name + library.size()] == 0)
            return name;
    }
    return 0;
}

// The stored image with one kind of damage; false when this image offers no place for it.
bool Damage(std::string_view kind)
{
    const std::span<const std::uint8_t> stored = jv::flash::StoredModuleImage();
    image.assign(stored.begin(), stored.end());
    if (image.size() < 0x400)
        return false;
    if (kind == "empty") {
        image.clear();
    } else if (kind == "truncated") {
        // Shorter than the headers the image declares: the sections are missing.
        image.resize(0x200);
    } else if (kind == "dos-magic") {
        image[0] = 'X';
    } else if (kind == "pe-signature") {
        const std::uint32_t nt = Read32(image, 60);
        if (nt + 4 > image.size())
            return false;
        image[nt] = 'X';
    } else if (kind == "import-name") {
        // The headers stay sound; mapping gets as far as linking and finds no such library.
        const std::size_t name = ImportNameOffset("ATL.DLL");
        if (name == 0)
            return false;
        image[name] = 'Q';
    } else {
        return false;
    }
    return true;
}

void Report()
{
    seen["exit_cleanup_runs"] = app::ExitCleanupRuns();
    seen["player_after_cleanup"] = app::Player != nullptr;
    if (FILE* file = _wfopen(reportPath.c_str(), L"w")) {
        for (const auto& [key, value] : seen)
            std::fprintf(file, "%s %lld\n", key.c_str(), value);
        std::fclose(file);
    }
}

void CALLBACK CloseMainWindow(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    seen["player_window_left_open"] = ui::FindOpenForm(app::kPlayerWindow) != nullptr;
    ui::Form* main = ui::FindOpenForm(app::kMainWindow);
    seen["main_visible"] = main && IsWindowVisible(main->Window());
    if (main)
        PostMessageW(main->Window(), WM_KEYDOWN, VK_ESCAPE, 0);
}

void CALLBACK UsePlayer(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    ui::RegisterExitRoutine(&Report);
    ui::Form* main = ui::FindOpenForm(app::kMainWindow);
    seen["main_window"] = main != nullptr;
    jv::FlashPlayer* player = app::Player.get();
    seen["player"] = player != nullptr;
    if (!main || !player)
        return;  // the parent sees the program never end
    seen["module_base"] = static_cast<long long>(player->ModuleBaseAddress());

    ui::Form* playerWindow = app::OpenPlayerWindow();
    seen["player_window"] = playerWindow != nullptr;
    if (!playerWindow)
        return;
    seen["control_window"] = player->WindowHandle() != nullptr;
    seen["automation_object"] = player->AutomationObject() != nullptr;
    seen["create_again"] = player->Create(playerWindow->Window(), 0, 26, 1000, 600, 0) != nullptr;
    seen["movie_length"] = static_cast<long long>(player->Movie("http://127.0.0.1/m/1.swf").size());
    seen["flash_version"] = player->FlashVersion();
    seen["background_colour"] = player->BackgroundColor();
    seen["playing"] = player->IsPlaying();

    playerWindow->SetText("播放地址", "http://127.0.0.1/m/1.swf");
    testsupport::PostClick(playerWindow->Find("开始播放_超级按钮"));
    testsupport::PostClick(playerWindow->Find("自绘皮肤_关闭"));
    SetTimer(nullptr, 0, 100, &CloseMainWindow);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return 2;
    const std::wstring kind = argv[1];
    reportPath = argv[2];
    if (!Damage(std::string(kind.begin(), kind.end())))
        return 3;
    app::playerImageImpl = &DamagedImage;
    // Nothing listens on port 1 of loopback: the version check is refused at once.
    app::webServerHost = "127.0.0.1:1";
    SetTimer(nullptr, 0, 50, &UsePlayer);
    return app::ProgramEntry();
}
