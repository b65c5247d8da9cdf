/*
 * Answers WM_GETOBJECT for the program's windows with IAccessible objects: ControlAccessible for
 * drawn controls, built from the facts their Control reports on each call, and NamedAccessible,
 * which wraps the system's standard object and replaces only its name. Both share AccessibleBase's
 * reference counting, IDispatch stubs and IOleWindow, and both check on each call that the window
 * still exists. oleacc is loaded once per process and COM started once per thread before any
 * object is handed out through LresultFromObject. System controls get their name through the
 * system's property store, or else through a window subclass that answers WM_GETOBJECT itself.
 */
#include "ui/accessible.h"

#include <ole2.h>
#include <oleacc.h>
#include <commctrl.h>

#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "ui/control.h"
#include "win/com_ptr.h"
#include "win/guard.h"
#include "win/messages.h"
#include "win/system_library.h"

namespace ui {

// Registered once at static initialisation; accDoDefaultAction posts it to the control's window,
// so the action is carried out from that window's own message queue rather than inside the
// client's call.
const UINT kDefaultActionMessage = RegisterWindowMessageW(L"JvDefaultAction");

namespace {

// oleacc's functions, loaded on the first request and kept for the process: the objects handed
// out stay callable for as long as a screen reader holds them.
struct Oleacc {
    LRESULT(WINAPI* lresultFromObject)(REFIID, WPARAM, LPUNKNOWN) = nullptr;
    HRESULT(WINAPI* createStdAccessibleObject)(HWND, LONG, REFIID, void**) = nullptr;
    HRESULT(WINAPI* accessibleObjectFromWindow)(HWND, DWORD, REFIID, void**) = nullptr;

    // All three functions must have loaded; with one missing the callers answer 0 and the system
    // handles the request.
    bool Ready() const { return lresultFromObject && createStdAccessibleObject && accessibleObjectFromWindow; }
};

const Oleacc& Library()
{
    // A function-local static: built once, thread-safely, and never freed; a failed load leaves
    // the pointers null for the rest of the process.
    static const Oleacc library = [] {
        Oleacc loaded;
        if (HMODULE module = jv::LoadSystemLibrary("oleacc.dll")) {
            loaded.lresultFromObject =
                jv::SystemFunction<decltype(loaded.lresultFromObject)>(module, "LresultFromObject");
            loaded.createStdAccessibleObject =
                jv::SystemFunction<decltype(loaded.createStdAccessibleObject)>(module, "CreateStdAccessibleObject");
            loaded.accessibleObjectFromWindow =
                jv::SystemFunction<decltype(loaded.accessibleObjectFromWindow)>(module, "AccessibleObjectFromWindow");
        }
        return loaded;
    }();
    return library;
}

// Handing an object out marshals it, which needs COM on the thread: started on the first request
// and kept for the thread's life, as the objects outlive any one request.
bool ComReady()
{
    // RPC_E_CHANGED_MODE means COM already runs on the thread in another mode, so it also counts
    // as ready; the answer, even a failure, is fixed for the thread's life and CoUninitialize is
    // never called.
    thread_local const bool ready = [] {
        HRESULT result = CoInitialize(nullptr);
        return SUCCEEDED(result) || result == RPC_E_CHANGED_MODE;
    }();
    return ready;
}

// An empty VARIANT and the CHILDID_SELF id both mean the object itself; any other id is about a
// child.
bool IsSelf(const VARIANT& child)
{
    return child.vt == VT_EMPTY || (child.vt == VT_I4 && child.lVal == CHILDID_SELF);
}

// An empty text answers S_FALSE with a null BSTR, the answer for a property that is not there;
// otherwise the caller owns the new BSTR.
HRESULT Text(const std::wstring& text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (text.empty())
        return S_FALSE;
    *out = SysAllocStringLen(text.data(), UINT(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// For properties the object never has: an empty VARIANT with S_FALSE.
HRESULT Empty(VARIANT* out)
{
    if (!out)
        return E_POINTER;
    VariantInit(out);
    return S_FALSE;
}

// Builds the state bits the window itself shows: invisible, unavailable, and, for a focusable
// object, focusable plus focused while it holds the keyboard focus.
long WindowStates(HWND window, bool focusable)
{
    long states = 0;
    if (!IsWindowVisible(window))
        states |= STATE_SYSTEM_INVISIBLE;
    if (!IsWindowEnabled(window))
        states |= STATE_SYSTEM_UNAVAILABLE;
    if (focusable) {
        states |= STATE_SYSTEM_FOCUSABLE;
        if (jv::SameWindow(GetFocus(), window))
            states |= STATE_SYSTEM_FOCUSED;
    }
    return states;
}

// IUnknown, IDispatch (no type information: clients call IAccessible directly) and IOleWindow,
// shared by both kinds of object.
class AccessibleBase : public IAccessible, public IOleWindow {
public:
    explicit AccessibleBase(HWND window) : window_(window) { }
    virtual ~AccessibleBase() = default;

    // IUnknown and IDispatch both map to the IAccessible base, so every identity query returns one
    // pointer; IOleWindow gets the other base's pointer. Each success adds a reference, as COM
    // requires.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
        } else if (iid == __uuidof(IOleWindow)) {
            *out = static_cast<IOleWindow*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    // references_ starts at 1 for the creator, the reference HandOut adopts; the last Release
    // deletes the object through the virtual destructor.
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return ULONG(left);
    }

    // With no type information the count is 0 and the rest of IDispatch answers E_NOTIMPL.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // Answers the window the object was made for, even once that window is gone.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override
    {
        if (!window)
            return E_POINTER;
        *window = window_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // Names and values cannot be set through these objects.
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

protected:
    HWND window_;

private:
    LONG references_ = 1;
};

// A drawn control: what its Control says, read afresh on every call; once the window is gone the
// object answers that it is disconnected.
class ControlAccessible final : public AccessibleBase {
public:
    using AccessibleBase::AccessibleBase;

private:
    // A number the object gives about itself (its role, its state) as a VT_I4.
    template <class Value>
    HRESULT SelfNumber(const VARIANT& child, VARIANT* out, Value&& value)
    {
        // The out VARIANT is emptied first so every failure leaves it valid; a vanished control
        // then answers RPC_E_DISCONNECTED before a wrong child id answers E_INVALIDARG.
        return jv::GuardedCom([&] {
            if (!out)
                return E_POINTER;
            VariantInit(out);
            auto facts = Facts();
            if (!facts)
                return RPC_E_DISCONNECTED;
            if (!IsSelf(child))
                return E_INVALIDARG;
            out->vt = VT_I4;
            out->lVal = value(*facts);
            return S_OK;
        });
    }

public:
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        return jv::GuardedCom([&] {
            if (!parent)
                return E_POINTER;
            *parent = nullptr;
            if (!Facts())
                return RPC_E_DISCONNECTED;
            // The client area's parent is the window's own object, as for the system's controls.
            return Library().accessibleObjectFromWindow(window_, DWORD(OBJID_WINDOW), IID_IDispatch,
                                                        reinterpret_cast<void**>(parent));
        });
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        return jv::GuardedCom([&] {
            if (!count)
                return E_POINTER;
            auto facts = Facts();
            if (!facts)
                return RPC_E_DISCONNECTED;
            *count = long(Children(*facts).size());
            return S_OK;
        });
    }
    // Child ids are 1-based positions in a list taken afresh on each call: with three listed
    // children, ids 1 to 3 answer and 0, 4 or a non-integer id give E_INVALIDARG.
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override
    {
        return jv::GuardedCom([&] {
            if (!object)
                return E_POINTER;
            *object = nullptr;
            auto facts = Facts();
            if (!facts)
                return RPC_E_DISCONNECTED;
            std::vector<HWND> children = Children(*facts);
            if (child.vt != VT_I4 || child.lVal < 1 || size_t(child.lVal) > children.size())
                return E_INVALIDARG;
            return ChildObject(children[size_t(child.lVal) - 1], object);
        });
    }
    // A child id is refused: children are windows of their own, reached through get_accChild.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        return jv::GuardedCom([&] {
            auto facts = Facts();
            if (!facts)
                return RPC_E_DISCONNECTED;
            return IsSelf(child) ? Text(facts->name, name) : E_INVALIDARG;
        });
    }
    // A drawn control has no value, description, help or shortcut: each of these answers S_FALSE
    // with a null BSTR, whatever child is asked.
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR* value) override { return Text({}, value); }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* description) override { return Text({}, description); }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        return SelfNumber(child, role, [](const auto& facts) { return long(facts.role); });
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        // The Control's own states are joined with those read from the window, so a hidden or
        // disabled window always shows as such.
        return SelfNumber(child, state, [&](const auto& facts) {
            return long(facts.states | WindowStates(window_, facts.focusable));
        });
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override { return Text({}, help); }
    // Answers S_FALSE without GuardedCom; each out-pointer is cleared only if one was given.
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override
    {
        if (file)
            *file = nullptr;
        if (topic)
            *topic = 0;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override { return Text({}, shortcut); }
    // The window itself answers CHILDID_SELF; a listed child that has the focus, or contains the
    // focused window, answers with its own object; focus anywhere else answers S_FALSE with an
    // empty VARIANT.
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override
    {
        return jv::GuardedCom([&] {
            if (!focus)
                return E_POINTER;
            VariantInit(focus);
            auto facts = Facts();
            if (!facts)
                return RPC_E_DISCONNECTED;
            HWND focused = GetFocus();
            if (jv::SameWindow(focused, window_)) {
                focus->vt = VT_I4;
                focus->lVal = CHILDID_SELF;
                return S_OK;
            }
            for (HWND child : Children(*facts)) {
                if (jv::SameWindow(focused, child) || IsChild(child, focused))
                    return ChildVariant(child, focus);
            }
            return S_FALSE;
        });
    }
    // No selection: an empty VARIANT with S_FALSE.
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override { return Empty(selection); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return jv::GuardedCom([&] {
            auto facts = Facts();
            if (!facts)
                return RPC_E_DISCONNECTED;
            return IsSelf(child) ? Text(facts->defaultAction, action) : E_INVALIDARG;
        });
    }
    // Only SELFLAG_TAKEFOCUS alone is carried out, and only on a focusable control; any other
    // flags answer DISP_E_MEMBERNOTFOUND.
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override
    {
        return jv::GuardedCom([&] {
            auto facts = Facts();
            if (!facts)
                return RPC_E_DISCONNECTED;
            if (!IsSelf(child))
                return E_INVALIDARG;
            if (flags != SELFLAG_TAKEFOCUS || !facts->focusable)
                return DISP_E_MEMBERNOTFOUND;
            SetFocus(window_);
            return S_OK;
        });
    }
    // The whole window rectangle in screen coordinates; it needs only the window, not the Control.
    // Example: a rectangle from (10, 20) to (110, 50) gives left 10, top 20, width 100, height 30.
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override
    {
        if (!left || !top || !width || !height)
            return E_POINTER;
        if (!IsSelf(child))
            return E_INVALIDARG;
        RECT rect;
        if (!IsWindow(window_) || !GetWindowRect(window_, &rect))
            return RPC_E_DISCONNECTED;
        *left = rect.left;
        *top = rect.top;
        *width = rect.right - rect.left;
        *height = rect.bottom - rect.top;
        return S_OK;
    }
    // Only the first and last child, starting from the object itself, are found; any other
    // direction or start, or a control with no listed children, answers S_FALSE.
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        return jv::GuardedCom([&] {
            if (!end)
                return E_POINTER;
            VariantInit(end);
            auto facts = Facts();
            if (!facts)
                return RPC_E_DISCONNECTED;
            if (!IsSelf(start) || (direction != NAVDIR_FIRSTCHILD && direction != NAVDIR_LASTCHILD))
                return S_FALSE;
            std::vector<HWND> children = Children(*facts);
            if (children.empty())
                return S_FALSE;
            return ChildVariant(direction == NAVDIR_FIRSTCHILD ? children.front() : children.back(), end);
        });
    }
    // x and y are screen coordinates, as GetWindowRect gives; a point outside the window answers
    // S_FALSE, and one inside that no visible listed child holds is on the control itself.
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override
    {
        return jv::GuardedCom([&] {
            if (!hit)
                return E_POINTER;
            VariantInit(hit);
            auto facts = Facts();
            if (!facts)
                return RPC_E_DISCONNECTED;
            const POINT point{x, y};
            RECT rect;
            if (!GetWindowRect(window_, &rect) || !PtInRect(&rect, point))
                return S_FALSE;
            // Children in the z-order, the topmost first.
            for (HWND child : Children(*facts)) {
                RECT childRect;
                if (IsWindowVisible(child) && GetWindowRect(child, &childRect) && PtInRect(&childRect, point))
                    return ChildVariant(child, hit);
            }
            hit->vt = VT_I4;
            hit->lVal = CHILDID_SELF;
            return S_OK;
        });
    }
    // Only posts kDefaultActionMessage, so S_OK means the action is queued, not done; a hidden or
    // disabled window answers E_FAIL and a control without a default action DISP_E_MEMBERNOTFOUND.
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        return jv::GuardedCom([&] {
            auto facts = Facts();
            if (!facts)
                return RPC_E_DISCONNECTED;
            if (!IsSelf(child))
                return E_INVALIDARG;
            if (facts->defaultAction.empty())
                return DISP_E_MEMBERNOTFOUND;
            if (!IsWindowVisible(window_) || !IsWindowEnabled(window_))
                return E_FAIL;
            return PostMessageW(window_, kDefaultActionMessage, 0, 0) ? S_OK : E_FAIL;
        });
    }

private:
    // Empty once the window is destroyed or no longer has a Control, and then each method that
    // needs facts answers RPC_E_DISCONNECTED; the facts are a value taken at each call.
    std::optional<AccessibleFacts> Facts() const
    {
        Control* control = IsWindow(window_) ? ControlFromWindow(window_) : nullptr;
        if (!control)
            return std::nullopt;
        return control->Accessible();
    }

    // The child windows a container lists, in the z-order: the system's own windows and every
    // drawn control but decoration.
    std::vector<HWND> Children(const AccessibleFacts& facts) const
    {
        std::vector<HWND> children;
        if (!facts.container)
            return children;
        // Only direct children are walked, topmost first; a window without a Control is always
        // listed, a drawn one only when its facts say so, and a non-container lists none.
        for (HWND child = ::GetWindow(window_, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            Control* control = ControlFromWindow(child);
            if (!control || control->Accessible().listed)
                children.push_back(child);
        }
        return children;
    }

    // On success the caller owns the reference the system hands back.
    static HRESULT ChildObject(HWND child, IDispatch** object)
    {
        return Library().accessibleObjectFromWindow(child, DWORD(OBJID_WINDOW), IID_IDispatch,
                                                    reinterpret_cast<void**>(object));
    }
    // A child's object as an answer in a VARIANT (left empty when there is none).
    static HRESULT ChildVariant(HWND child, VARIANT* out)
    {
        IDispatch* object = nullptr;
        HRESULT result = ChildObject(child, &object);
        if (SUCCEEDED(result)) {
            // The reference moves into the VARIANT, which the client frees when it clears it.
            out->vt = VT_DISPATCH;
            out->pdispVal = object;
        }
        return result;
    }
};

// The system's object for a window, under a name of the program's. Everything else is the system's
// answer; where the system has none (Wine's window objects answer nothing), the role and state
// come from the window. Once the window is gone the object answers that it is disconnected, as the
// system's own objects may not (Wine's go on answering from what they kept).
class NamedAccessible final : public AccessibleBase {
public:
    // system_ is the standard object for the same window and object id; every call other than the
    // object's own name and a failed role or state goes to it unchanged.
    NamedAccessible(HWND window, LONG objectId, jv::ComPtr<IAccessible> system, std::wstring name)
        : AccessibleBase(window), objectId_(objectId), system_(std::move(system)), name_(std::move(name))
    { }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        return Connected(parent, [&] { return system_->get_accParent(parent); });
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        return Connected(count, [&] { return system_->get_accChildCount(count); });
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override
    {
        return Connected(object, [&] { return system_->get_accChild(child, object); });
    }
    // Only the object itself gets name_; children keep the system's names.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        return Connected(name, [&] {
            if (IsSelf(child))
                return jv::GuardedCom([&] { return Text(name_, name); });
            return system_->get_accName(child, name);
        });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        return Connected(value, [&] { return system_->get_accValue(child, value); });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        return Connected(description, [&] { return system_->get_accDescription(child, description); });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        return Connected(role, [&] {
            HRESULT result = system_->get_accRole(child, role);
            // A failure about the object itself, other than a refused child id, is replaced by the
            // role the id implies: OBJID_WINDOW answers ROLE_SYSTEM_WINDOW, the client area
            // ROLE_SYSTEM_CLIENT.
            if (FAILED(result) && result != E_INVALIDARG && IsSelf(child) && role) {
                role->vt = VT_I4;
                role->lVal = objectId_ == OBJID_WINDOW ? ROLE_SYSTEM_WINDOW : ROLE_SYSTEM_CLIENT;
                return S_OK;
            }
            return result;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        return Connected(state, [&] {
            HRESULT result = system_->get_accState(child, state);
            if (!IsSelf(child) || !state || result == E_INVALIDARG)
                return result;
            // Shown and enabled as the window is (Wine's objects leave both out, or answer nothing).
            const long window = WindowStates(window_, true);
            // When the system fails, the window's own states stand alone; when it answers, only
            // the invisible and unavailable bits are added, so the focus bits stay the system's.
            if (FAILED(result)) {
                state->vt = VT_I4;
                state->lVal = window;
                return S_OK;
            }
            if (state->vt == VT_I4)
                state->lVal |= window & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE);
            return result;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override
    {
        return Connected(help, [&] { return system_->get_accHelp(child, help); });
    }
    // Both outputs are cleared before the call so that a disconnected answer, which clears only
    // file, or a system that writes nothing leaves them defined.
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override
    {
        if (file)
            *file = nullptr;
        if (topic)
            *topic = 0;
        return Connected(file, [&] { return system_->get_accHelpTopic(file, child, topic); });
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        return Connected(shortcut, [&] { return system_->get_accKeyboardShortcut(child, shortcut); });
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override
    {
        return Connected(focus, [&] { return system_->get_accFocus(focus); });
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override
    {
        return Connected(selection, [&] { return system_->get_accSelection(selection); });
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return Connected(action, [&] { return system_->get_accDefaultAction(child, action); });
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override
    {
        return Connected(nullptr, [&] { return system_->accSelect(flags, child); });
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override
    {
        return Connected(nullptr, [&] { return system_->accLocation(left, top, width, height, child); });
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        return Connected(end, [&] { return system_->accNavigate(direction, start, end); });
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override
    {
        return Connected(hit, [&] { return system_->accHitTest(x, y, hit); });
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        return Connected(nullptr, [&] { return system_->accDoDefaultAction(child); });
    }

private:
    // One overload for each kind of out-parameter the calls use, so Connected empties each the way
    // its type needs.
    static void Clear(long* out) { *out = 0; }
    static void Clear(BSTR* out) { *out = nullptr; }
    static void Clear(IDispatch** out) { *out = nullptr; }
    static void Clear(VARIANT* out) { VariantInit(out); }

    // The call's answer while the window lives; once it is gone, RPC_E_DISCONNECTED with the
    // out-parameter emptied.
    template <class Out, class Call>
    HRESULT Connected(Out* out, Call&& call)
    {
        // The system object is called only while the window lives; IsWindow is checked on every
        // call.
        if (IsWindow(window_))
            return call();
        if (out)
            Clear(out);
        return RPC_E_DISCONNECTED;
    }
    // For calls with nothing to empty; accLocation's pointers stay as they were when the window is
    // gone.
    template <class Call>
    HRESULT Connected(std::nullptr_t, Call&& call)
    {
        return IsWindow(window_) ? call() : RPC_E_DISCONNECTED;
    }

    LONG objectId_;
    jv::ComPtr<IAccessible> system_;
    std::wstring name_;
};

// WM_GETOBJECT's object id is a signed 32-bit value in the low DWORD of lParam; cutting it to 32
// bits and reading it as signed lets negative ids such as OBJID_CLIENT compare correctly where
// LPARAM is 64 bits.
LONG ObjectId(LPARAM lParam)
{
    return LONG(DWORD(lParam));
}

// Hands the object to the caller of WM_GETOBJECT and drops this side's reference; 0 when it
// could not be handed out (the system then answers).
LRESULT HandOut(AccessibleBase* object, WPARAM wParam)
{
    // held takes over the creator's reference and drops it on return, so afterwards only the
    // reference LresultFromObject gave the client remains, or none, deleting the object, when
    // handing out failed; a negative error result becomes 0.
    const auto held = jv::ComPtr<AccessibleBase>::Adopt(object);
    LRESULT result = Library().lresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(object));
    return result > 0 ? result : 0;
}

constexpr UINT_PTR kNameSubclass = 0x4A56;  // "JV"

// What the subclass keeps of a named control: its name, and whether the system took it.
struct GivenName {
    // annotated is true when the property store took the name: the subclass then leaves
    // WM_GETOBJECT to the system and clears the stored name when the window is destroyed.
    std::wstring name;
    bool annotated = false;
};

// WM_GETOBJECT is answered here only when the store did not take the name, falling through to the
// default when AnswerNamedObject gives 0. On WM_NCDESTROY, the window's last message, the subclass
// is removed, the stored name cleared and the GivenName freed, and the message still goes on to
// DefSubclassProc.
LRESULT CALLBACK NamedSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    auto* given = reinterpret_cast<GivenName*>(data);
    if (message == WM_GETOBJECT && !given->annotated) {
        if (LRESULT answer = AnswerNamedObject(window, wParam, lParam, given->name))
            return answer;
    } else if (message == WM_NCDESTROY) {
        RemoveWindowSubclass(window, &NamedSubclass, kNameSubclass);
        if (given->annotated)
            nameAnnotation.clear(window);
        delete given;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// The system's store of names for its objects, and the property that is the name.
constexpr CLSID kAccPropServices = {0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr IID kAccPropServicesInterface = {
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
constexpr GUID kNameProperty = {0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};

// Needs COM on the thread; an empty pointer when COM or the object cannot be had, which both
// callers treat as no store.
jv::ComPtr<IAccPropServices> PropServices()
{
    jv::ComPtr<IAccPropServices> services;
    if (!ComReady() ||
        FAILED(CoCreateInstance(kAccPropServices, nullptr, CLSCTX_INPROC_SERVER, kAccPropServicesInterface,
                                reinterpret_cast<void**>(services.Receive()))))
        return {};
    return services;
}

}  // namespace

// Only client-area requests for a window with a Control are answered; the new object carries one
// reference, which HandOut takes over.
LRESULT AnswerControlObject(HWND window, WPARAM wParam, LPARAM lParam)
{
    if (ObjectId(lParam) != OBJID_CLIENT || !ControlFromWindow(window) || !Library().Ready() || !ComReady())
        return 0;
    auto* object = new (std::nothrow) ControlAccessible(window);
    return object ? HandOut(object, wParam) : 0;
}

// A top-level window also answers OBJID_WINDOW, so its frame carries the name; a child window
// answers only OBJID_CLIENT. An empty name or no standard object answers 0.
LRESULT AnswerNamedObject(HWND window, WPARAM wParam, LPARAM lParam, const std::wstring& name)
{
    const LONG id = ObjectId(lParam);
    const bool topLevel = !(GetWindowLongW(window, GWL_STYLE) & WS_CHILD);
    if (name.empty() || !(id == OBJID_CLIENT || (id == OBJID_WINDOW && topLevel)) || !Library().Ready() || !ComReady())
        return 0;
    jv::ComPtr<IAccessible> system;
    if (FAILED(Library().createStdAccessibleObject(window, id, __uuidof(IAccessible),
                                                   reinterpret_cast<void**>(system.Receive()))) ||
        !system)
        return 0;
    auto* object = new (std::nothrow) NamedAccessible(window, id, std::move(system), name);
    return object ? HandOut(object, wParam) : 0;
}

// NameSystemControl and NamedSubclass reach the system's store only through these two function
// pointers.
NameAnnotation nameAnnotation = {&SystemSetAccessibleName, &SystemClearAccessibleName};

// True only on S_OK; any other answer leaves the subclass to supply the name.
bool SystemSetAccessibleName(HWND window, const std::wstring& name)
{
    const jv::ComPtr<IAccPropServices> services = PropServices();
    return services &&
           services->SetHwndPropStr(window, DWORD(OBJID_CLIENT), CHILDID_SELF, kNameProperty, name.c_str()) == S_OK;
}

// Removes only the name property; a missing store or a failed clear is ignored.
void SystemClearAccessibleName(HWND window)
{
    if (const jv::ComPtr<IAccPropServices> services = PropServices()) {
        MSAAPROPID property = kNameProperty;
        services->ClearHwndProps(window, DWORD(OBJID_CLIENT), CHILDID_SELF, &property, 1);
    }
}

// The store is tried first and the subclass installed either way, to answer WM_GETOBJECT when the
// store refused and to clear the stored name when the window goes; if subclassing fails, a stored
// name is cleared again and the GivenName freed.
void NameSystemControl(HWND window, std::wstring name)
{
    if (!window || name.empty())
        return;
    auto* given = new GivenName{std::move(name)};  // owned by the subclass: freed with the window
    given->annotated = nameAnnotation.set(window, given->name);
    if (!SetWindowSubclass(window, &NamedSubclass, kNameSubclass, reinterpret_cast<DWORD_PTR>(given))) {
        if (given->annotated)
            nameAnnotation.clear(window);
        delete given;
    }
}

// Tells clients that the client-area object changed; a null window is ignored.
void NotifyClientEvent(DWORD event, HWND window)
{
    if (window)
        NotifyWinEvent(event, window, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace ui
