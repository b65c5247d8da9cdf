// FlashPlayer: the program's handle on the Shockwave Flash control. One object maps its own copy
// of flash.dll from the program's stored block, has it create the control in a window, keeps the
// control's automation object and drives the control's members by name. Failures give empty
// results (0, false, the empty text, a null object); nothing is reported.
//
// Texts are code page 936. The object belongs to the user-interface thread.
#pragma once

#include "automation/com_ptr.h"
#include "player/flash_host/flash_host.h"
#include "loader/memory_module.h"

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

    // The operations keep this order; it is the order of the class's operation table.

    // Closes, unmaps the module and frees the automation holder.
    virtual ~FlashPlayer();
    // Takes the other's window handle and a reference of its own to the other's automation
    // object. The module is not shared: each object unmaps only the module it mapped itself.
    virtual void CopyFrom(const FlashPlayer& other);
    // Creates the control in `parent`; gives the host window, 0 when none was made.
    virtual HWND Create(HWND parent, std::optional<int> x = {}, std::optional<int> y = {},
                        std::optional<int> width = {}, std::optional<int> height = {}, std::optional<int> border = {});
    // Placement in the parent's client area: read without a value; with one, MoveWindow's result.
    virtual int Left(std::optional<int> value = {});
    virtual int Top(std::optional<int> value = {});
    virtual int Width(std::optional<int> value = {});
    virtual int Height(std::optional<int> value = {});
    virtual void Move(std::optional<int> x = {}, std::optional<int> y = {}, std::optional<int> width = {},
                      std::optional<int> height = {});
    // Without a value: the state. With one: whether the window was visible (enabled: disabled) before.
    virtual bool Visible(std::optional<bool> value = {});
    virtual bool Enabled(std::optional<bool> value = {});
    // Releases the automation object (the holder stays) and sends the host window WM_CLOSE.
    virtual void Close();

    // The control's members. A read/write property called with a value writes it, then reads it
    // back; called without one it only reads.
    virtual std::string Movie(std::optional<std::string> value = {});
    virtual void SetZoomRect(int left, int top, int right, int bottom);
    virtual void Zoom(int factor);
    virtual void Pan(int x, int y, int mode);
    virtual void Play();
    virtual void Stop();
    virtual void Back();
    virtual void Forward();
    virtual void Rewind();
    virtual void StopPlay();
    virtual void GotoFrame(int frame);
    virtual int CurrentFrame();
    virtual bool IsPlaying();
    virtual int PercentLoaded();
    // The argument is accepted and not passed on: the control's FrameLoaded takes none here.
    virtual bool FrameLoaded(int frame = 0);
    virtual int FlashVersion();
    virtual void LoadMovie(int layer, const std::string& url);
    virtual void SetVariable(const std::string& name, const std::string& value);
    virtual std::string GetVariable(const std::string& name);
    virtual void TGotoFrame(const std::string& target, int frame);
    virtual void TGotoLabel(const std::string& target, const std::string& label);
    virtual int TCurrentFrame(const std::string& target);
    virtual std::string TCurrentFrameText(const std::string& target);
    virtual void TPlay(const std::string& target);
    virtual void TStopPlay(const std::string& target);
    virtual void TSetProperty(const std::string& target, int property, const std::string& value);
    virtual std::string TGetProperty(const std::string& target, int property);
    virtual void TCallFrame(const std::string& target, int frame);
    virtual void TCallLabel(const std::string& target, const std::string& label);
    virtual void TSetPropertyNum(const std::string& target, int property, double value);
    virtual double TGetPropertyNum(const std::string& target, int property);
    virtual double TGetPropertyAsNumber(const std::string& target, int property);
    virtual automation::ComPtr<IDispatch> GetInlineData();
    virtual void EnforceLocalSecurity();
    virtual std::string CallFunction(const std::string& request);
    virtual void SetReturnValue(const std::string& value);
    virtual void SetInlineData(IDispatch* data);
    virtual int ProfilePort(std::optional<int> value = {});
    virtual std::string AllowFullScreen(std::optional<std::string> value = {});
    virtual std::string AllowNetworking(std::optional<std::string> value = {});
    virtual std::string ProfileAddress(std::optional<std::string> value = {});
    virtual bool Profile(std::optional<bool> value = {});
    virtual bool SeamlessTabbing(std::optional<bool> value = {});
    virtual std::string MovieData(std::optional<std::string> value = {});
    virtual std::string AllowScriptAccess(std::optional<std::string> value = {});
    virtual std::string FlashVars(std::optional<std::string> value = {});
    virtual std::string FlashVars2(std::optional<std::string> value = {});
    virtual std::string Quality2(std::optional<std::string> value = {});
    virtual std::string BGColor(std::optional<std::string> value = {});
    virtual bool EmbedMovie(std::optional<bool> value = {});
    virtual bool DeviceFont(std::optional<bool> value = {});
    virtual std::string Scale(std::optional<std::string> value = {});
    virtual std::string Base(std::optional<std::string> value = {});
    virtual bool Menu(std::optional<bool> value = {});
    virtual std::string SAlign(std::optional<std::string> value = {});
    virtual std::string WMode(std::optional<std::string> value = {});
    virtual int FrameNum(std::optional<int> value = {});
    virtual bool Loop(std::optional<bool> value = {});
    virtual int BackgroundColor(std::optional<int> value = {});
    virtual int AlignMode(std::optional<int> value = {});
    virtual int ScaleMode(std::optional<int> value = {});
    virtual int Quality(std::optional<int> value = {});
    virtual bool Playing(std::optional<bool> value = {});
    virtual int TotalFrames();
    virtual int ReadyState();

    // Event bindings: the callback receives `user` first, then the event's arguments (flash.dll
    // describes the conversions). They take effect after Create and are lost by the next Create.
    virtual void BindOnReadyStateChange(const void* callback, std::optional<std::uintptr_t> user = {});
    virtual void BindOnProgress(const void* callback, std::optional<std::uintptr_t> user = {});
    virtual void BindFSCommand(const void* callback, std::optional<std::uintptr_t> user = {});
    virtual void BindFlashCall(const void* callback, std::optional<std::uintptr_t> user = {});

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
