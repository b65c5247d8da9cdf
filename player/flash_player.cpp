/*
 * Implements FlashPlayer over a privately mapped copy of flash.dll, calling its exports by name
 * with pointer-sized words and driving the host window directly. The automation object lives in a
 * process-heap holder that Hold replaces on construction, CopyFrom and Create. A static empty
 * holder takes the heap holder's place whenever allocation fails and is never freed. The four
 * placement accessors share PlaceField, which selects its field through a member pointer.
 */
#include "player/flash_player.h"

#include "player/flash_host/flash_module_block.h"

namespace jv {
namespace {

// Every operation may read the automation object; an unobtainable holder is kept as an empty one.
flash::ObjectHolder emptyHolder;

// Gives `slot` a new holder with a reference of its own to `object`, and frees the one it had.
void Hold(flash::ObjectHolder*& slot, IUnknown* object)
{
    // The new holder is made before the old one is freed, so when `object` is the slot's own
    // object its count never reaches zero in between. If allocation fails, the slot still loses
    // its old holder and falls back to the static one.
    flash::ObjectHolder* held = flash::NewObjectHolder(object);
    if (slot != &emptyHolder)
        flash::FreeObjectHolder(slot);
    slot = held != nullptr ? held : &emptyHolder;
}

// Sign-extends, so a negative int such as -5 reaches the export as the pointer-sized -5 rather
// than as a large positive word.
std::uintptr_t Word(int value)
{
    return static_cast<std::uintptr_t>(static_cast<std::intptr_t>(value));
}

}  // namespace

FlashPlayer::FlashPlayer() : FlashPlayer(flash::StoredModuleImage())
{ }

FlashPlayer::FlashPlayer(std::span<const std::uint8_t> image)
    : automation_(&emptyHolder), moduleBase_(LoadModuleImage(image))
{
    // automation_ starts at the static holder so Hold has nothing to free, then gets a heap holder
    // of its own when the heap allows.
    Hold(automation_, nullptr);
}

FlashPlayer::~FlashPlayer()
{
    Close();
    if (moduleBase_ != 0) {
        FreeModuleImage(moduleBase_);
        moduleBase_ = 0;
    }
    // The static holder is shared by every object and is not a heap block.
    if (automation_ != &emptyHolder)
        flash::FreeObjectHolder(automation_);
}

void FlashPlayer::CopyFrom(const FlashPlayer& other)
{
    if (&other == this)
        return;
    window_ = other.window_;
    Hold(automation_, other.AutomationObject());
}

HWND FlashPlayer::Create(HWND parent, std::optional<int> x, std::optional<int> y, std::optional<int> width,
                         std::optional<int> height, std::optional<int> border)
{
    window_ = nullptr;
    if (std::uintptr_t createFlash = FindModuleExport(moduleBase_, "CreateFlash")) {
        window_ = reinterpret_cast<HWND>(CallAddress(createFlash, reinterpret_cast<std::uintptr_t>(parent),
                                                     Word(x.value_or(0)), Word(y.value_or(0)), Word(width.value_or(0)),
                                                     Word(height.value_or(0)), Word(border.value_or(0))));
    }
    flash::ObjectHolder* returned = nullptr;
    if (std::uintptr_t getIDispatch = FindModuleExport(moduleBase_, "GetIDispatch"))
        returned = reinterpret_cast<flash::ObjectHolder*>(CallAddress(getIDispatch));

    // Our reference is taken before FreeObjectHolder(returned) releases the module's one, keeping
    // the object alive. A missing export or an empty holder leaves automation_ empty.
    Hold(automation_, returned != nullptr ? static_cast<IUnknown*>(returned->object) : nullptr);
    // The module's holder is ours to release and free (process heap).
    flash::FreeObjectHolder(returned);
    return window_;
}

FlashPlayer::Place FlashPlayer::CurrentPlace() const
{
    RECT rect = {};
    GetWindowRect(window_, &rect);
    POINT corner = {rect.left, rect.top};
    // Example: a window rect of (110,220)-(410,520) with the parent's client origin at screen
    // (100,200) gives {10, 20, 300, 300}.
    ScreenToClient(GetParent(window_), &corner);
    return {corner.x, corner.y, rect.right - rect.left, rect.bottom - rect.top};
}

int FlashPlayer::MoveTo(const Place& place)
{
    return MoveWindow(window_, place.x, place.y, place.width, place.height, TRUE);
}

int FlashPlayer::PlaceField(int Place::*field, std::optional<int> value)
{
    // Example: Width(640) reads the current place, replaces only the width and moves the window.
    // It returns MoveWindow's nonzero-on-success result rather than 640.
    Place place = CurrentPlace();
    if (!value)
        return place.*field;
    place.*field = *value;
    return MoveTo(place);
}

int FlashPlayer::Left(std::optional<int> value)
{
    return PlaceField(&Place::x, value);
}

int FlashPlayer::Top(std::optional<int> value)
{
    return PlaceField(&Place::y, value);
}

int FlashPlayer::Width(std::optional<int> value)
{
    return PlaceField(&Place::width, value);
}

int FlashPlayer::Height(std::optional<int> value)
{
    return PlaceField(&Place::height, value);
}

void FlashPlayer::Move(std::optional<int> x, std::optional<int> y, std::optional<int> width, std::optional<int> height)
{
    Place place = CurrentPlace();
    // Each omitted argument keeps its current value.
    MoveTo({x.value_or(place.x), y.value_or(place.y), width.value_or(place.width), height.value_or(place.height)});
}

bool FlashPlayer::Visible(std::optional<bool> value)
{
    if (!value)
        return IsWindowVisible(window_) != 0;
    return ShowWindow(window_, *value ? SW_SHOW : SW_HIDE) != 0;
}

bool FlashPlayer::Enabled(std::optional<bool> value)
{
    if (!value)
        return IsWindowEnabled(window_) != 0;
    return EnableWindow(window_, *value ? TRUE : FALSE) != 0;
}

void FlashPlayer::Close()
{
    // Empties the holder without freeing it, so a second Close releases nothing and the destructor
    // still frees the block.
    flash::ReleaseHeldObject(automation_);
    SendMessageA(window_, WM_CLOSE, 0, 0);
}

void FlashPlayer::Bind(const char* exportName, const void* callback, std::optional<std::uintptr_t> user)
{
    // Does nothing when the module lacks the export. An omitted user is passed as 0.
    if (std::uintptr_t bind = FindModuleExport(moduleBase_, exportName))
        CallAddress(bind, reinterpret_cast<std::uintptr_t>(callback), user.value_or(0));
}

void FlashPlayer::BindOnReadyStateChange(const void* callback, std::optional<std::uintptr_t> user)
{
    Bind("OnReadyStateChange", callback, user);
}

void FlashPlayer::BindOnProgress(const void* callback, std::optional<std::uintptr_t> user)
{
    Bind("OnProgress", callback, user);
}

void FlashPlayer::BindFSCommand(const void* callback, std::optional<std::uintptr_t> user)
{
    Bind("FSCommand", callback, user);
}

void FlashPlayer::BindFlashCall(const void* callback, std::optional<std::uintptr_t> user)
{
    Bind("FlashCall", callback, user);
}

}  // namespace jv
