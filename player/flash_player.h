// FlashPlayer: the program's handle on the Shockwave Flash control. One object maps its own copy
// of flash.dll from the program's stored block, has it create the control in a window, keeps the
// control's automation object and drives the control's members by name. Failures give empty
// results (0, false, the empty text, a null object); nothing is reported.
//
// Texts are code page 936. The object belongs to the user-interface thread.
#pragma once

#include "loader/memory_module.h"
#include "player/flash_host/flash_host.h"
#include "win/com_ptr.h"

#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace jv {

class FlashPlayer {
public:
    // Maps the stored flash.dll block.
    FlashPlayer();
    // Maps the given image instead (0 module base when it cannot be mapped).
    explicit FlashPlayer(std::span<const std::uint8_t> image);

    // No subclass, and no caller depends on where an operation sits: none is virtual.

    // Closes, unmaps the module and frees the automation holder.
    ~FlashPlayer();
    // Takes the other's window handle and a reference of its own to the other's automation
    // object. The module is not shared: each object unmaps only the module it mapped itself.
    void CopyFrom(const FlashPlayer& other);
    // Creates the control in `parent`; gives the host window, 0 when none was made.
    HWND Create(HWND parent, std::optional<int> x = {}, std::optional<int> y = {}, std::optional<int> width = {},
                std::optional<int> height = {}, std::optional<int> border = {});
    // Placement in the parent's client area: read without a value; with one, MoveWindow's result.
    int Left(std::optional<int> value = {});
    int Top(std::optional<int> value = {});
    int Width(std::optional<int> value = {});
    int Height(std::optional<int> value = {});
    void Move(std::optional<int> x = {}, std::optional<int> y = {}, std::optional<int> width = {},
              std::optional<int> height = {});
    // Without a value: the state. With one: whether the window was visible (enabled: disabled) before.
    bool Visible(std::optional<bool> value = {});
    bool Enabled(std::optional<bool> value = {});
    // Releases the automation object (the holder stays) and sends the host window WM_CLOSE.
    void Close();

    // The control's members. A read/write property called with a value writes it, then reads it
    // back; called without one it only reads.
    std::string Movie(std::optional<std::string> value = {});
    void SetZoomRect(int left, int top, int right, int bottom);
    void Zoom(int factor);
    void Pan(int x, int y, int mode);
    void Play();
    void Stop();
    void Back();
    void Forward();
    void Rewind();
    void StopPlay();
    void GotoFrame(int frame);
    int CurrentFrame();
    bool IsPlaying();
    int PercentLoaded();
    // The argument is accepted and not passed on: the control's FrameLoaded takes none here.
    bool FrameLoaded(int frame = 0);
    int FlashVersion();
    void LoadMovie(int layer, const std::string& url);
    void SetVariable(const std::string& name, const std::string& value);
    std::string GetVariable(const std::string& name);
    void TGotoFrame(const std::string& target, int frame);
    void TGotoLabel(const std::string& target, const std::string& label);
    int TCurrentFrame(const std::string& target);
    std::string TCurrentFrameText(const std::string& target);
    void TPlay(const std::string& target);
    void TStopPlay(const std::string& target);
    void TSetProperty(const std::string& target, int property, const std::string& value);
    std::string TGetProperty(const std::string& target, int property);
    void TCallFrame(const std::string& target, int frame);
    void TCallLabel(const std::string& target, const std::string& label);
    void TSetPropertyNum(const std::string& target, int property, double value);
    double TGetPropertyNum(const std::string& target, int property);
    double TGetPropertyAsNumber(const std::string& target, int property);
    ComPtr<IDispatch> GetInlineData();
    void EnforceLocalSecurity();
    std::string CallFunction(const std::string& request);
    void SetReturnValue(const std::string& value);
    void SetInlineData(IDispatch* data);
    int ProfilePort(std::optional<int> value = {});
    std::string AllowFullScreen(std::optional<std::string> value = {});
    std::string AllowNetworking(std::optional<std::string> value = {});
    std::string ProfileAddress(std::optional<std::string> value = {});
    bool Profile(std::optional<bool> value = {});
    bool SeamlessTabbing(std::optional<bool> value = {});
    std::string MovieData(std::optional<std::string> value = {});
    std::string AllowScriptAccess(std::optional<std::string> value = {});
    std::string FlashVars(std::optional<std::string> value = {});
    std::string FlashVars2(std::optional<std::string> value = {});
    std::string Quality2(std::optional<std::string> value = {});
    std::string BGColor(std::optional<std::string> value = {});
    bool EmbedMovie(std::optional<bool> value = {});
    bool DeviceFont(std::optional<bool> value = {});
    std::string Scale(std::optional<std::string> value = {});
    std::string Base(std::optional<std::string> value = {});
    bool Menu(std::optional<bool> value = {});
    std::string SAlign(std::optional<std::string> value = {});
    std::string WMode(std::optional<std::string> value = {});
    int FrameNum(std::optional<int> value = {});
    bool Loop(std::optional<bool> value = {});
    int BackgroundColor(std::optional<int> value = {});
    int AlignMode(std::optional<int> value = {});
    int ScaleMode(std::optional<int> value = {});
    int Quality(std::optional<int> value = {});
    bool Playing(std::optional<bool> value = {});
    int TotalFrames();
    int ReadyState();

    // Event bindings: the callback receives `user` first, then the event's arguments (flash.dll
    // describes the conversions). They take effect after Create and are lost by the next Create.
    void BindOnReadyStateChange(const void* callback, std::optional<std::uintptr_t> user = {});
    void BindOnProgress(const void* callback, std::optional<std::uintptr_t> user = {});
    void BindFSCommand(const void* callback, std::optional<std::uintptr_t> user = {});
    void BindFlashCall(const void* callback, std::optional<std::uintptr_t> user = {});

    FlashPlayer(const FlashPlayer&) = delete;
    FlashPlayer& operator=(const FlashPlayer&) = delete;

    HWND WindowHandle() const { return window_; }
    ModuleBase ModuleBaseAddress() const { return moduleBase_; }
    // Whether there is a control to play in: the host module is mapped and the latest Create gave
    // an automation object. False before the first Create and where Flash is not installed.
    bool HasControl() const { return moduleBase_ != 0 && AutomationObject() != nullptr; }
    // The control's automation interface held by this object (null when empty); no reference added.
    IUnknown* AutomationObject() const { return static_cast<IUnknown*>(automation_->object); }

private:
    // Geometry of the host window in its parent's client area.
    struct Place {
        int x;
        int y;
        int width;
        int height;
    };
    Place CurrentPlace() const;
    int MoveTo(const Place& place);
    // Reads one field of the placement, or sets it and moves the window.
    int PlaceField(int Place::*field, std::optional<int> value);
    void Bind(const char* exportName, const void* callback, std::optional<std::uintptr_t> user);

    HWND window_ = nullptr;
    flash::ObjectHolder* automation_;  // owned, process heap; replaced by every Create
    ModuleBase moduleBase_;
};

}  // namespace jv
