/*
 * Implements FlashPlayer over a privately mapped copy of flash.dll. Control operations look up an
 * export by name in the mapped module and call it with pointer-sized words, while placement,
 * visibility and enabling act on the host window directly. The automation object sits in a
 * process-heap holder that Create refills from the holder GetIDispatch returns. A static empty
 * holder stands in whenever allocation fails, and it is never freed.
 */
#include "player/flash_host/flash_player.h"

#include "player/flash_host/flash_module_block.h"

namespace jv {
namespace {

// The layout and reference rule match the module's holders: a zeroed process-heap block, with one
// AddRef for a non-null object. It returns null only when the heap is exhausted, and callers turn
// that into the static holder.
flash::ObjectHolder* NewHolder(IUnknown* object)
{
    auto* holder =
        static_cast<flash::ObjectHolder*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(flash::ObjectHolder)));
    if (holder != nullptr && object != nullptr) {
        object->AddRef();
        holder->object = object;
    }
    return holder;
}

// Drops the reference but keeps the block, so a holder can be emptied without being freed. A
// second call releases nothing because the pointer is nulled.
void ReleaseInterface(flash::ObjectHolder* holder)
{
    if (holder != nullptr && holder->object != nullptr) {
        static_cast<IUnknown*>(holder->object)->Release();
        holder->object = nullptr;
        holder->reserved = 0;
    }
}

// Must never receive &emptyHolder, since that one is static and not a heap block; every caller
// checks for it first.
void FreeHolder(flash::ObjectHolder* holder)
{
    ReleaseInterface(holder);
    if (holder != nullptr) {
        HeapFree(GetProcessHeap(), 0, holder);
    }
}

// Every operation may read the automation object; an unobtainable holder is kept as an empty one.
flash::ObjectHolder emptyHolder;

// Keeps automation_ from ever being null, so AutomationObject can always dereference it.
flash::ObjectHolder* HolderOrEmpty(flash::ObjectHolder* holder)
{
    return holder != nullptr ? holder : &emptyHolder;
}

// Sign-extends through intptr_t, so a negative coordinate such as -5 arrives as the pointer-sized
// -5 rather than as a large positive word.
std::uintptr_t Word(int value)
{
    return static_cast<std::uintptr_t>(static_cast<std::intptr_t>(value));
}

}  // namespace

FlashPlayer::FlashPlayer() : FlashPlayer(flash::StoredModuleImage())
{ }

FlashPlayer::FlashPlayer(std::span<const std::uint8_t> image)
    : automation_(HolderOrEmpty(NewHolder(nullptr))), moduleBase_(LoadModuleImage(image))
{ }

FlashPlayer::~FlashPlayer()
{
    // Close runs first, so the reference is released and the window told to close before the
    // module is unmapped.
    Close();
    if (moduleBase_ != 0) {
        FreeModuleImage(moduleBase_);
        moduleBase_ = 0;
    }
    // The static holder is shared by every object and must not reach HeapFree.
    if (automation_ != &emptyHolder) {
        FreeHolder(automation_);
    }
}

void FlashPlayer::CopyFrom(const FlashPlayer& other)
{
    if (&other == this) {
        return;
    }
    window_ = other.window_;
    // The copy is made before the old holder is freed, so when both players hold the same object
    // its count never reaches zero in between.
    flash::ObjectHolder* copy = HolderOrEmpty(NewHolder(other.AutomationObject()));
    if (automation_ != &emptyHolder) {
        FreeHolder(automation_);
    }
    automation_ = copy;
}

HWND FlashPlayer::Create(HWND parent, std::optional<int> x, std::optional<int> y, std::optional<int> width,
                         std::optional<int> height, std::optional<int> border)
{
    window_ = nullptr;
    // Omitted optionals become 0. A missing export leaves window_ null.
    if (std::uintptr_t createFlash = FindModuleExport(moduleBase_, "CreateFlash")) {
        window_ = reinterpret_cast<HWND>(CallAddress(createFlash, reinterpret_cast<std::uintptr_t>(parent),
                                                     Word(x.value_or(0)), Word(y.value_or(0)), Word(width.value_or(0)),
                                                     Word(height.value_or(0)), Word(border.value_or(0))));
    }
    flash::ObjectHolder* returned = nullptr;
    if (std::uintptr_t getIDispatch = FindModuleExport(moduleBase_, "GetIDispatch")) {
        returned = reinterpret_cast<flash::ObjectHolder*>(CallAddress(getIDispatch));
    }

    // Our reference is taken before FreeHolder(returned) drops the module's one, which keeps the
    // object alive. A missing export or an empty holder leaves automation_ empty.
    flash::ObjectHolder* copy =
        HolderOrEmpty(NewHolder(returned != nullptr ? static_cast<IUnknown*>(returned->object) : nullptr));
    if (automation_ != &emptyHolder) {
        FreeHolder(automation_);
    }
    automation_ = copy;
    // The module's holder is ours to release and free (process heap).
    FreeHolder(returned);
    return window_;
}

FlashPlayer::Place FlashPlayer::CurrentPlace() const
{
    RECT rect = {};
    // Only the top-left corner is mapped into parent client coordinates. Example: a rect of
    // (110,220)-(410,520) with the parent's client origin at screen (100,200) gives {10, 20, 300,
    // 300}.
    GetWindowRect(window_, &rect);
    POINT corner = {rect.left, rect.top};
    ScreenToClient(GetParent(window_), &corner);
    return {corner.x, corner.y, rect.right - rect.left, rect.bottom - rect.top};
}

int FlashPlayer::MoveTo(const Place& place)
{
    return MoveWindow(window_, place.x, place.y, place.width, place.height, TRUE);
}

int FlashPlayer::Left(std::optional<int> value)
{
    // The setter keeps the other three fields and returns MoveWindow's nonzero-on-success result,
    // not the new value.
    Place place = CurrentPlace();
    if (!value) {
        return place.x;
    }
    place.x = *value;
    return MoveTo(place);
}

int FlashPlayer::Top(std::optional<int> value)
{
    Place place = CurrentPlace();
    if (!value) {
        return place.y;
    }
    place.y = *value;
    return MoveTo(place);
}

int FlashPlayer::Width(std::optional<int> value)
{
    Place place = CurrentPlace();
    if (!value) {
        return place.width;
    }
    place.width = *value;
    return MoveTo(place);
}

int FlashPlayer::Height(std::optional<int> value)
{
    Place place = CurrentPlace();
    if (!value) {
        return place.height;
    }
    place.height = *value;
    return MoveTo(place);
}

void FlashPlayer::Move(std::optional<int> x, std::optional<int> y, std::optional<int> width, std::optional<int> height)
{
    Place place = CurrentPlace();
    // Each omitted argument keeps its current value.
    MoveTo({x.value_or(place.x), y.value_or(place.y), width.value_or(place.width), height.value_or(place.height)});
}

bool FlashPlayer::Visible(std::optional<bool> value)
{
    if (!value) {
        return IsWindowVisible(window_) != 0;
    }
    return ShowWindow(window_, *value ? SW_SHOW : SW_HIDE) != 0;
}

bool FlashPlayer::Enabled(std::optional<bool> value)
{
    if (!value) {
        return IsWindowEnabled(window_) != 0;
    }
    return EnableWindow(window_, *value ? TRUE : FALSE) != 0;
}

void FlashPlayer::Close()
{
    // The holder stays allocated but empty, so AutomationObject returns null afterwards and the
    // destructor can still free the block.
    ReleaseInterface(automation_);
    SendMessageA(window_, WM_CLOSE, 0, 0);
}

void FlashPlayer::Bind(const char* exportName, const void* callback, std::optional<std::uintptr_t> user)
{
    if (std::uintptr_t bind = FindModuleExport(moduleBase_, exportName)) {
        // Does nothing when the module lacks the export. An omitted user is passed as 0.
        CallAddress(bind, reinterpret_cast<std::uintptr_t>(callback), user.value_or(0));
    }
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
