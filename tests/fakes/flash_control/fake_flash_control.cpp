/*
 * Implements an in-process COM object that stands in for the Flash ActiveX control. One
 * FakeFlashControl answers IDispatch, the OLE embedding and in-place interfaces, persistence,
 * class info and one connection point, plus the IFakeFlash test hooks. Invoke records each
 * automation call as a line, then returns the answer set by SetAnswer, runs CallMethod for
 * methods, or reads or writes the value kept for that DISPID in properties_. Events flow the other
 * way, through the embedded EventPoint, whose reference count is the control's own. A count of
 * live controls and a list of the interface names asked for are shared by all controls, and the
 * list is guarded by a mutex.
 */
#include "tests/fakes/flash_control/fake_flash_control.h"

#include "tests/fakes/flash_control/fake_flash_members.h"
#include "tests/fakes/flash_control/fake_flash_typelib.h"

#include <atomic>
#include <cwchar>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace jv::fake {
namespace {

// Class of the child window that each control creates in DoVerb. RegisterWindowClass registers it
// once per process.
constexpr wchar_t kWindowClass[] = L"JvFakeFlashWindow";

// Controls constructed and not yet destroyed, counted across all threads and read by LiveControls.
std::atomic<LONG> liveControls{0};
std::mutex askedLock;
// Comma-separated names of the interfaces queried so far, each once, in the order first asked;
// guarded by askedLock.
std::string asked;

struct KnownInterface {
    const IID* iid;
    const char* name;
};

// Interfaces reported by name. Any other IID except kIidFakeFlash is reported as its braced GUID
// text.
const KnownInterface kKnown[] = {
    {&IID_IUnknown, "IUnknown"},
    {&IID_IDispatch, "IDispatch"},
    {&IID_IOleObject, "IOleObject"},
    {&IID_IOleWindow, "IOleWindow"},
    {&IID_IOleInPlaceObject, "IOleInPlaceObject"},
    {&IID_IPersist, "IPersist"},
    {&IID_IPersistStreamInit, "IPersistStreamInit"},
    {&IID_IProvideClassInfo, "IProvideClassInfo"},
    {&IID_IProvideClassInfo2, "IProvideClassInfo2"},
    {&IID_IConnectionPointContainer, "IConnectionPointContainer"},
    {&IID_IViewObject, "IViewObject"},
    {&IID_IViewObject2, "IViewObject2"},
    {&IID_IOleControl, "IOleControl"},
    {&IID_IOleInPlaceActiveObject, "IOleInPlaceActiveObject"},
    {&IID_IPersistPropertyBag, "IPersistPropertyBag"},
    {&IID_IQuickActivate, "IQuickActivate"},
    {&IID_IPointerInactive, "IPointerInactive"},
    {&IID_IPersistStorage, "IPersistStorage"},
    {&IID_IOleInPlaceObjectWindowless, "IOleInPlaceObjectWindowless"},
    {&IID_IViewObjectEx, "IViewObjectEx"},
};

// Records the queried interface under its known name, or under its GUID text otherwise. The fake's
// own test interface is never recorded.
void NoteAsked(REFIID iid)
{
    for (const KnownInterface& known : kKnown) {
        if (IsEqualIID(iid, *known.iid)) {
            NoteInterfaceAsked(known.name);
            return;
        }
    }
    if (IsEqualIID(iid, kIidFakeFlash))
        return;
    wchar_t text[40];
    StringFromGUID2(iid, text, 40);
    char narrow[40];
    // GUID text holds only ASCII characters, so converting it to a narrow string loses nothing
    // before it joins the char list.
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow, sizeof narrow, nullptr, nullptr);
    NoteInterfaceAsked(narrow);
}

void RegisterWindowClass()
{
    // A function-local static runs the registration only once, even when several controls
    // activate, and C++ makes that first initialisation thread-safe. Its result is not checked
    // anywhere.
    static const bool registered = [] {
        WNDCLASSW windowClass = {};
        // The window has no behaviour of its own: the default procedure handles every message, and
        // the gray background makes it visible in a host.
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(kFakeFlashDllName);
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    (void)registered;
}

// Members whose declared type is VT_EMPTY are stored as VT_I4.
VARTYPE DefaultValueType(const Member& member)
{
    return member.type == VT_EMPTY ? VARTYPE{VT_I4} : member.type;
}

// Renders one argument as a type tag and a value for the call log. Types without a case show as
// "VT " and their numeric VARTYPE, and a null BSTR shows as empty.
std::wstring DescribeArgument(const VARIANT& argument)
{
    switch (V_VT(&argument)) {
    case VT_I4:
        return L"I4 " + std::to_wstring(V_I4(&argument));
    case VT_BSTR:
        return L"BSTR " + std::wstring(V_BSTR(&argument) != nullptr ? V_BSTR(&argument) : L"");
    case VT_R8: {
        wchar_t number[32];
        // %g drops trailing zeros and switches to exponent form for large values, so 2.5 prints as
        // "2.5" and 1e20 as "1e+20".
        swprintf(number, 32, L"%g", V_R8(&argument));
        return L"R8 " + std::wstring(number);
    }
    case VT_BOOL:
        return V_BOOL(&argument) != VARIANT_FALSE ? L"BOOL true" : L"BOOL false";
    case VT_DISPATCH:
        return V_DISPATCH(&argument) != nullptr ? L"DISPATCH object" : L"DISPATCH null";
    default:
        return L"VT " + std::to_wstring(V_VT(&argument));
    }
}

// One line of IFakeFlash::CallRecord.
std::wstring DescribeCall(const Member& member, WORD flags, const DISPPARAMS* params)
{
    // Flags DISPATCH_PROPERTYGET|DISPATCH_METHOD print as "get|method", because the names are
    // always joined in the fixed order get, method, put, putref.
    std::wstring line = std::wstring(member.name) + L" ";
    const std::pair<WORD, const wchar_t*> kinds[] = {{DISPATCH_PROPERTYGET, L"get"},
                                                     {DISPATCH_METHOD, L"method"},
                                                     {DISPATCH_PROPERTYPUT, L"put"},
                                                     {DISPATCH_PROPERTYPUTREF, L"putref"}};
    bool first = true;
    for (const auto& [flag, name] : kinds) {
        if ((flags & flag) != 0) {
            line += first ? L"" : L"|";
            line += name;
            first = false;
        }
    }
    line += L"(";
    // A null params counts as no arguments and gives "()".
    const UINT count = params != nullptr ? params->cArgs : 0;
    for (UINT i = 0; i < count; ++i) {
        line += i > 0 ? L", " : L"";
        line += DescribeArgument(params->rgvarg[count - 1 - i]);  // rgvarg lists the last first
    }
    return line + L")";
}

// The members' values before anything is written.
void SetDefaults(std::map<DISPID, VARIANT>& properties)
{
    // Writes a VT_I4 value into the named member's slot, creating the slot if needed. Stored then
    // finds the slot and skips its zero default.
    auto set = [&](const wchar_t* name, LONG value) {
        const Member* member = FindMemberByName(name);
        VARIANT& stored = properties[member->dispid];
        VariantInit(&stored);
        V_VT(&stored) = VT_I4;
        V_I4(&stored) = value;
    };
    set(L"ReadyState", 4);
    set(L"TotalFrames", 120);
    set(L"CurrentFrame", 7);
    set(L"Quality", 1);
}

}  // namespace

LONG LiveControls()
{
    // The counter rises in the constructor and falls in the destructor.
    return liveControls.load();
}

// Appends the name unless one piece of the comma-separated list already equals it exactly. With
// the list "IUnknown,IDispatch", the name "IDispatch" matches the second piece and nothing
// changes, while "IOleObject" is appended after a comma.
void NoteInterfaceAsked(const char* name)
{
    std::lock_guard lock(askedLock);
    std::string_view wanted(name);
    std::size_t start = 0;
    // The bound is inclusive, so the last piece, which ends at the end of the string and not at a
    // comma, is compared too. On an empty list the loop runs once and compares nothing.
    while (start <= asked.size()) {
        std::size_t end = asked.find(',', start);
        if (end == std::string::npos)
            end = asked.size();
        if (!asked.empty() && std::string_view(asked).substr(start, end - start) == wanted)
            return;
        start = end + 1;
    }
    if (!asked.empty())
        asked.push_back(',');
    asked.append(wanted);
}

// Copies the list into a static buffer under the lock, so the returned pointer stays usable after
// the lock is released. It stays valid until the next call replaces the copy.
const char* InterfacesAsked()
{
    std::lock_guard lock(askedLock);
    static std::string copy;
    copy = asked;
    return copy.c_str();
}

// ---- EventPoint --------------------------------------------------------------------------------

EventPoint::~EventPoint()
{
    // Releases every sink still connected when the control goes away, including sinks that were
    // never unadvised.
    for (IDispatch*& sink : sinks_) {
        if (sink != nullptr) {
            sink->Release();
            sink = nullptr;
        }
    }
}

HRESULT STDMETHODCALLTYPE EventPoint::QueryInterface(REFIID iid, void** object)
{
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IConnectionPoint)) {
        *object = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// The point keeps no count of its own. A reference to it holds the whole control alive, which is
// what lets the point live inside the control.
ULONG STDMETHODCALLTYPE EventPoint::AddRef()
{
    return static_cast<IDispatch&>(owner_).AddRef();
}

ULONG STDMETHODCALLTYPE EventPoint::Release()
{
    return static_cast<IDispatch&>(owner_).Release();
}

HRESULT STDMETHODCALLTYPE EventPoint::GetConnectionInterface(IID* iid)
{
    *iid = kDiidFakeFlashEvents;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE EventPoint::GetConnectionPointContainer(IConnectionPointContainer** container)
{
    // Returns the owning control through the control's own QueryInterface, so the caller gets a
    // counted reference.
    return owner_.QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container));
}

HRESULT STDMETHODCALLTYPE EventPoint::Advise(IUnknown* sink, DWORD* cookie)
{
    if (sink == nullptr || cookie == nullptr)
        return E_POINTER;
    // As a real control does: the sink must answer the event interface itself.
    IDispatch* dispatch = nullptr;
    // A sink that answers only IDispatch is refused; it must answer the control's event
    // dispinterface IID.
    if (FAILED(sink->QueryInterface(kDiidFakeFlashEvents, reinterpret_cast<void**>(&dispatch))))
        return CONNECT_E_CANNOTCONNECT;
    // Takes the first free slot, and the cookie is the slot index plus one, so cookie 0 never
    // names a connection. When all kMaxSinks slots are taken, the extra reference is released and
    // the advise fails.
    for (int i = 0; i < kMaxSinks; ++i) {
        if (sinks_[i] == nullptr) {
            sinks_[i] = dispatch;
            *cookie = static_cast<DWORD>(i + 1);
            return S_OK;
        }
    }
    dispatch->Release();
    return CONNECT_E_ADVISELIMIT;
}

HRESULT STDMETHODCALLTYPE EventPoint::Unadvise(DWORD cookie)
{
    // Rejects cookie 0, cookies past the slot count and slots already emptied, so a second
    // Unadvise with the same cookie fails.
    if (cookie == 0 || cookie > kMaxSinks || sinks_[cookie - 1] == nullptr)
        return CONNECT_E_NOCONNECTION;
    IDispatch* sink = sinks_[cookie - 1];
    sinks_[cookie - 1] = nullptr;
    sink->Release();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE EventPoint::EnumConnections(IEnumConnections**)
{
    return E_NOTIMPL;
}

HRESULT EventPoint::Fire(DISPID dispid, DISPPARAMS* params, VARIANT* result)
{
    // A sink always receives a DISPPARAMS, an empty one when the caller gave none.
    DISPPARAMS none = {};
    HRESULT outcome = S_OK;
    for (IDispatch* sink : sinks_) {
        if (sink != nullptr) {
            // Holding a reference across Invoke keeps the sink alive even if its handler unadvises
            // itself.
            sink->AddRef();
            HRESULT hr = sink->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                      params != nullptr ? params : &none, result, nullptr, nullptr);
            sink->Release();
            // Every sink is still called after one fails. The result is the last failure, or S_OK
            // if none failed.
            if (FAILED(hr))
                outcome = hr;
        }
    }
    return outcome;
}

// Counts the slots occupied now, not every connection ever made.
ULONG EventPoint::SinkCount() const
{
    ULONG count = 0;
    for (IDispatch* sink : sinks_)
        count += sink != nullptr ? 1 : 0;
    return count;
}

// ---- An enumerator over the one connection point ------------------------------------------------

namespace {

// Enumerates the control's single connection point. A new enumerator yields it once, then nothing
// until Reset.
class PointEnumerator final : public IEnumConnectionPoints {
public:
    // Holds a reference on the point, and so on the control, for as long as the enumerator lives.
    explicit PointEnumerator(IConnectionPoint* point) : point_(point) { point_->AddRef(); }
    ~PointEnumerator() { point_->Release(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumConnectionPoints)) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // A plain, non-atomic count that starts at 1 for the creator's reference; the enumerator
    // deletes itself when the count reaches zero.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG count, IConnectionPoint** points, ULONG* fetched) override
    {
        ULONG given = 0;
        // Only the first slot of points is ever filled. Asking for 3 at the start gives one point,
        // fetched 1 and S_FALSE; asking again gives 0 and S_FALSE.
        if (count > 0 && position_ == 0) {
            points[0] = point_;
            point_->AddRef();
            position_ = 1;
            given = 1;
        }
        if (fetched != nullptr)
            *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override
    {
        // Skipping past the one point still moves the position, after which Next yields nothing.
        // From the start, Skip(1) returns S_OK and Skip(2) returns S_FALSE.
        position_ += count;
        return position_ <= 1 ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        position_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumConnectionPoints**) override { return E_NOTIMPL; }

private:
    ULONG references_ = 1;
    ULONG position_ = 0;
    IConnectionPoint* point_;
};

}  // namespace

// ---- FakeFlashControl ------------------------------------------------------------------------------

FakeFlashControl::FakeFlashControl(unsigned options) : options_(options)
{
    // The control counts as live from here until its destructor, and its properties start with the
    // values SetDefaults writes.
    ++liveControls;
    SetDefaults(properties_);
}

FakeFlashControl::~FakeFlashControl()
{
    // Tears down the window, the in-place site and the client site, then clears every stored
    // VARIANT and the canned answer, which frees any BSTR they hold.
    if (window_ != nullptr)
        DestroyWindow(window_);
    if (inPlaceSite_ != nullptr)
        inPlaceSite_->Release();
    if (site_ != nullptr)
        site_->Release();
    for (auto& [dispid, value] : properties_)
        VariantClear(&value);
    VariantClear(&answer_);
    --liveControls;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    // Every query is logged, even one that ends in E_NOINTERFACE, so tests can see everything a
    // host asked for. The automation dispinterface IID is answered with the same IDispatch.
    // IProvideClassInfo is answered with the IProvideClassInfo2 pointer, which also serves the
    // base interface; kNoProvideClassInfo turns off both, and kNoProvideClassInfo2 only the
    // second.
    NoteAsked(iid);
    *object = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, kDiidFakeFlash)) {
        *object = static_cast<IDispatch*>(this);
    } else if (IsEqualIID(iid, IID_IOleObject)) {
        *object = static_cast<IOleObject*>(this);
    } else if (IsEqualIID(iid, IID_IOleWindow) || IsEqualIID(iid, IID_IOleInPlaceObject)) {
        *object = static_cast<IOleInPlaceObject*>(this);
    } else if (IsEqualIID(iid, IID_IPersist) || IsEqualIID(iid, IID_IPersistStreamInit)) {
        *object = static_cast<IPersistStreamInit*>(this);
    } else if (IsEqualIID(iid, IID_IProvideClassInfo) && (options_ & kNoProvideClassInfo) == 0) {
        *object = static_cast<IProvideClassInfo2*>(this);
    } else if (IsEqualIID(iid, IID_IProvideClassInfo2) &&
               (options_ & (kNoProvideClassInfo | kNoProvideClassInfo2)) == 0) {
        *object = static_cast<IProvideClassInfo2*>(this);
    } else if (IsEqualIID(iid, IID_IConnectionPointContainer)) {
        *object = static_cast<IConnectionPointContainer*>(this);
    } else if (IsEqualIID(iid, kIidFakeFlash)) {
        *object = static_cast<IFakeFlash*>(this);
    } else {
        return E_NOINTERFACE;
    }
    // The reference is taken on the whole control, whichever interface was handed out.
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE FakeFlashControl::AddRef()
{
    // The count changes atomically, unlike the enumerator's plain counter.
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG STDMETHODCALLTYPE FakeFlashControl::Release()
{
    LONG left = InterlockedDecrement(&references_);
    // At zero the destructor frees the control and, with it, the embedded event point.
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

// ---- IDispatch ----

HRESULT STDMETHODCALLTYPE FakeFlashControl::GetTypeInfoCount(UINT* count)
{
    *count = 1;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::GetTypeInfo(UINT index, LCID, ITypeInfo** info)
{
    // kEventResults picks the type set whose events declare results. A missing type set answers as
    // a bad index.
    const FakeFlashTypes* types = GetFakeFlashTypes((options_ & kEventResults) != 0);
    if (index != 0 || types == nullptr)
        return DISP_E_BADINDEX;
    *info = types->automation;
    (*info)->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    // Only names[0], the member name, is looked up. Further names, which would name arguments, get
    // DISPID_UNKNOWN and make the call return DISP_E_UNKNOWNNAME, while the member's id is still
    // filled in.
    HRESULT result = S_OK;
    for (UINT i = 0; i < count; ++i) {
        const Member* member = i == 0 ? FindMemberByName(names[0]) : nullptr;
        ids[i] = member != nullptr ? member->dispid : DISPID_UNKNOWN;
        if (member == nullptr)
            result = DISP_E_UNKNOWNNAME;
    }
    return result;
}

// Returns the stored value for dispid and creates it on first use: an empty BSTR for a VT_BSTR
// member, a zeroed value of the member's type otherwise.
VARIANT& FakeFlashControl::Stored(DISPID dispid)
{
    auto [it, inserted] = properties_.try_emplace(dispid);
    if (inserted) {
        VariantInit(&it->second);
        const Member* member = FindMemberById(dispid);
        V_VT(&it->second) = DefaultValueType(*member);
        if (member->type == VT_BSTR) {
            V_BSTR(&it->second) = SysAllocString(L"");
        } else {
            // Writing llVal zeroes all eight bytes of the union, which covers every numeric and
            // boolean type at once.
            it->second.llVal = 0;
        }
    }
    return it->second;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                                   VARIANT* result, EXCEPINFO*, UINT*)
{
    // An unknown DISPID fails before it is recorded.
    const Member* member = FindMemberById(dispid);
    if (member == nullptr)
        return DISP_E_MEMBERNOTFOUND;
    // The call is logged before any check, so calls that fail under kFailCalls, and writes that
    // fail later, still leave a record.
    calls_.push_back(DescribeCall(*member, flags, params));
    if ((options_ & kFailCalls) != 0)
        return DISP_E_EXCEPTION;
    const bool write = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    // A canned answer replaces every read and method call, so the effects in CallMethod, such as
    // Play setting Playing, do not happen while it is set. Writes still go through.
    if (!write && V_VT(&answer_) != VT_EMPTY) {
        if (result != nullptr) {
            VariantInit(result);
            return VariantCopy(result, &answer_);
        }
        return S_OK;
    }
    // Methods go to CallMethod whatever the flags.
    if (member->kind == MemberKind::kMethod)
        return CallMethod(dispid, params, result);
    if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0) {
        if (member->kind == MemberKind::kReadOnly)
            return DISP_E_MEMBERNOTFOUND;
        // The written value is rgvarg[0], converted to the member's declared type. Writing the
        // text "3" to a VT_I4 member stores 3, and text that cannot convert fails with
        // DISP_E_TYPEMISMATCH.
        if (params == nullptr || params->cArgs < 1)
            return DISP_E_BADPARAMCOUNT;
        VARIANT converted;
        VariantInit(&converted);
        HRESULT hr = VariantChangeType(&converted, &params->rgvarg[0], 0, member->type);
        if (FAILED(hr))
            return DISP_E_TYPEMISMATCH;
        // The old value is cleared first, then the converted one is moved in by plain assignment,
        // which hands over any BSTR without copying it.
        VARIANT& stored = Stored(dispid);
        VariantClear(&stored);
        stored = converted;
        return S_OK;
    }
    // A read takes no argument or ignores the one it is given.
    if (result != nullptr) {
        VariantInit(result);
        // A read returns a copy, so the caller owns a BSTR separate from the stored one.
        return VariantCopy(result, &Stored(dispid));
    }
    return S_OK;
}

// Runs the few methods that have effects or answers. Any other method succeeds without a check on
// its argument count and returns VT_EMPTY. Argument indexes count from the first argument as the
// caller wrote it.
HRESULT FakeFlashControl::CallMethod(DISPID dispid, DISPPARAMS* params, VARIANT* result)
{
    const Member* member = FindMemberById(dispid);
    UINT count = params != nullptr ? params->cArgs : 0;
    // rgvarg lists arguments last first.
    auto argument = [&](UINT index) -> VARIANT* { return &params->rgvarg[count - 1 - index]; };
    // These helpers convert one argument to text or to a number, giving an empty string or 0 when
    // the conversion fails.
    auto text = [&](UINT index) -> std::wstring {
        VARIANT converted;
        VariantInit(&converted);
        std::wstring value;
        if (SUCCEEDED(VariantChangeType(&converted, argument(index), 0, VT_BSTR)) && V_BSTR(&converted) != nullptr)
            value = V_BSTR(&converted);
        VariantClear(&converted);
        return value;
    };
    auto number = [&](UINT index) -> LONG {
        VARIANT converted;
        VariantInit(&converted);
        LONG value = 0;
        if (SUCCEEDED(VariantChangeType(&converted, argument(index), 0, VT_I4)))
            value = V_I4(&converted);
        return value;
    };
    VARIANT value;
    VariantInit(&value);
    const std::wstring name = member->name;
    if (name == L"IsPlaying") {
        // IsPlaying reports the stored Playing property, which Play and Stop set.
        VariantCopy(&value, &Stored(FindMemberByName(L"Playing")->dispid));
    } else if (name == L"PercentLoaded") {
        V_VT(&value) = VT_I4;
        V_I4(&value) = 100;
    } else if (name == L"FlashVersion") {
        V_VT(&value) = VT_I4;
        V_I4(&value) = 0x0a000000;
    } else if (name == L"Play" || name == L"Stop") {
        VARIANT& playing = Stored(FindMemberByName(L"Playing")->dispid);
        V_BOOL(&playing) = name == L"Play" ? VARIANT_TRUE : VARIANT_FALSE;
    } else if (name == L"GotoFrame") {
        if (count != 1)
            return DISP_E_BADPARAMCOUNT;
        VARIANT& frame = Stored(FindMemberByName(L"CurrentFrame")->dispid);
        // GotoFrame needs exactly one argument and overwrites the CurrentFrame property, which
        // starts at 7.
        V_I4(&frame) = number(0);
    } else if (name == L"SetVariable") {
        if (count != 2)
            return DISP_E_BADPARAMCOUNT;
        // Variables are kept as text keyed by name. GetVariable on a name never set answers an
        // empty BSTR.
        variables_[text(0)] = text(1);
    } else if (name == L"GetVariable") {
        if (count != 1)
            return DISP_E_BADPARAMCOUNT;
        auto found = variables_.find(text(0));
        V_VT(&value) = VT_BSTR;
        V_BSTR(&value) = SysAllocString(found != variables_.end() ? found->second.c_str() : L"");
    } else if (name == L"TGetPropertyNum") {
        if (count != 2)
            return DISP_E_BADPARAMCOUNT;
        V_VT(&value) = VT_R8;
        // Answers the second argument as a number times 1.5, so a call with 4 answers 6.0.
        V_R8(&value) = number(1) * 1.5;
    } else if (name == L"TSetPropertyNum") {
        // Only the argument count is checked; nothing is stored.
        if (count != 3)
            return DISP_E_BADPARAMCOUNT;
    }
    // The value's ownership passes to the caller; when there is no result slot it is freed here.
    if (result != nullptr) {
        *result = value;
    } else {
        VariantClear(&value);
    }
    return S_OK;
}

// ---- IOleObject ----

HRESULT STDMETHODCALLTYPE FakeFlashControl::SetClientSite(IOleClientSite* site)
{
    // AddRef comes before Release, so setting the same site again does not free it in between.
    // Passing null detaches the site.
    if (site != nullptr)
        site->AddRef();
    if (site_ != nullptr)
        site_->Release();
    site_ = site;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::GetClientSite(IOleClientSite** site)
{
    *site = site_;
    if (site_ != nullptr)
        site_->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::SetHostNames(LPCOLESTR, LPCOLESTR)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::Close(DWORD)
{
    // Closing deactivates in place, which destroys the window; the client site stays attached.
    InPlaceDeactivate();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::SetMoniker(DWORD, IMoniker*)
{
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE FakeFlashControl::GetMoniker(DWORD, DWORD, IMoniker**)
{
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE FakeFlashControl::InitFromData(IDataObject*, BOOL, DWORD)
{
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE FakeFlashControl::GetClipboardData(DWORD, IDataObject**)
{
    return E_NOTIMPL;
}

// The control makes its own child window when activated in place, inside the site's window.
HRESULT STDMETHODCALLTYPE FakeFlashControl::DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent,
                                                   LPCRECT position)
{
    // Only these four verbs activate. Any other verb returns OLEOBJ_S_INVALIDVERB, a success code,
    // and does nothing.
    if (verb != OLEIVERB_INPLACEACTIVATE && verb != OLEIVERB_SHOW && verb != OLEIVERB_UIACTIVATE &&
        verb != OLEIVERB_PRIMARY) {
        return OLEOBJ_S_INVALIDVERB;
    }
    // If the control is already active, a repeated DoVerb creates no second window.
    if (window_ != nullptr)
        return S_OK;
    // The site passed with the verb takes precedence over the one given to SetClientSite.
    IOleClientSite* client = site != nullptr ? site : site_;
    if (client == nullptr ||
        FAILED(client->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlaceSite_)))) {
        // A failed QueryInterface leaves no site reference held.
        inPlaceSite_ = nullptr;
        return E_UNEXPECTED;
    }
    // Only S_OK allows activation; an S_FALSE from the site refuses it just as a failure does.
    if (inPlaceSite_->CanInPlaceActivate() != S_OK) {
        inPlaceSite_->Release();
        inPlaceSite_ = nullptr;
        return E_FAIL;
    }
    inPlaceSite_->OnInPlaceActivate();
    HWND siteWindow = nullptr;
    // The child goes into the site's window when the site has one, and otherwise into the parent
    // passed to DoVerb.
    if (FAILED(inPlaceSite_->GetWindow(&siteWindow)) || siteWindow == nullptr)
        siteWindow = parent;
    RECT place = {};
    RECT clip = {};
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = nullptr;
    OLEINPLACEFRAMEINFO frameInfo = {sizeof frameInfo};
    // The position comes from the site's window context first, then from the rectangle passed to
    // DoVerb, then from the whole client area of the site window. The frame and document are
    // released at once and not kept.
    if (SUCCEEDED(inPlaceSite_->GetWindowContext(&frame, &document, &place, &clip, &frameInfo))) {
        if (frame != nullptr)
            frame->Release();
        if (document != nullptr)
            document->Release();
    } else if (position != nullptr) {
        place = *position;
    } else {
        GetClientRect(siteWindow, &place);
    }
    RegisterWindowClass();
    // This handle is what GetWindow and ControlWindow report.
    window_ = CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, place.left, place.top,
                              place.right - place.left, place.bottom - place.top, siteWindow, nullptr,
                              GetModuleHandleW(kFakeFlashDllName), nullptr);
    return window_ != nullptr ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::EnumVerbs(IEnumOLEVERB**)
{
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE FakeFlashControl::Update()
{
    return S_OK;
}
HRESULT STDMETHODCALLTYPE FakeFlashControl::IsUpToDate()
{
    return S_OK;
}

// Reports the real control's CLSID, as GetClassID does.
HRESULT STDMETHODCALLTYPE FakeFlashControl::GetUserClassID(CLSID* clsid)
{
    *clsid = kFlashClsid;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::GetUserType(DWORD, LPOLESTR*)
{
    // OLE_S_USEREG tells the caller to read the user type from the registry.
    return OLE_S_USEREG;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::SetExtent(DWORD, SIZEL* size)
{
    // The extent is only kept to be returned by GetExtent; it never resizes the window.
    extent_ = *size;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::GetExtent(DWORD, SIZEL* size)
{
    *size = extent_;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::Advise(IAdviseSink*, DWORD*)
{
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE FakeFlashControl::Unadvise(DWORD)
{
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE FakeFlashControl::EnumAdvise(IEnumSTATDATA**)
{
    return E_NOTIMPL;
}

// These flags ask a host to set the client site before loading and to activate the control when it
// becomes visible.
HRESULT STDMETHODCALLTYPE FakeFlashControl::GetMiscStatus(DWORD, DWORD* status)
{
    *status = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_RECOMPOSEONRESIZE | OLEMISC_INSIDEOUT |
              OLEMISC_CANTLINKINSIDE;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::SetColorScheme(LOGPALETTE*)
{
    return E_NOTIMPL;
}

// ---- IOleInPlaceObject ----

HRESULT STDMETHODCALLTYPE FakeFlashControl::GetWindow(HWND* window)
{
    *window = window_;
    // Fails before activation and after deactivation, when there is no window.
    return window_ != nullptr ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::ContextSensitiveHelp(BOOL)
{
    return E_NOTIMPL;
}

// Does nothing when the control is not active, so Close and a later deactivation can both reach
// it. The site hears OnInPlaceDeactivate only if activation got as far as holding the site.
HRESULT STDMETHODCALLTYPE FakeFlashControl::InPlaceDeactivate()
{
    if (window_ != nullptr) {
        DestroyWindow(window_);
        window_ = nullptr;
    }
    if (inPlaceSite_ != nullptr) {
        inPlaceSite_->OnInPlaceDeactivate();
        inPlaceSite_->Release();
        inPlaceSite_ = nullptr;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::UIDeactivate()
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::SetObjectRects(LPCRECT position, LPCRECT)
{
    // Moves the live window. Before activation the rectangle is dropped, not kept for later.
    if (window_ != nullptr && position != nullptr) {
        MoveWindow(window_, position->left, position->top, position->right - position->left,
                   position->bottom - position->top, TRUE);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::ReactivateAndUndo()
{
    return E_NOTIMPL;
}

// ---- IPersistStreamInit ----

HRESULT STDMETHODCALLTYPE FakeFlashControl::GetClassID(CLSID* clsid)
{
    *clsid = kFlashClsid;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::IsDirty()
{
    // Nothing is ever written, so the control is never dirty, and Load, Save and InitNew succeed
    // without touching a stream.
    return S_FALSE;
}
HRESULT STDMETHODCALLTYPE FakeFlashControl::Load(LPSTREAM)
{
    return S_OK;
}
HRESULT STDMETHODCALLTYPE FakeFlashControl::Save(LPSTREAM, BOOL)
{
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::GetSizeMax(ULARGE_INTEGER* size)
{
    size->QuadPart = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::InitNew()
{
    return S_OK;
}

// ---- IProvideClassInfo2 ----

HRESULT STDMETHODCALLTYPE FakeFlashControl::GetClassInfo(ITypeInfo** info)
{
    // Uses the same type selection as GetTypeInfo, and the caller gets its own reference on the
    // coclass info.
    const FakeFlashTypes* types = GetFakeFlashTypes((options_ & kEventResults) != 0);
    if (types == nullptr) {
        *info = nullptr;
        return E_FAIL;
    }
    *info = types->coclass;
    (*info)->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::GetGUID(DWORD kind, GUID* guid)
{
    // Only the default event dispinterface can be asked for.
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
        return E_INVALIDARG;
    *guid = kDiidFakeFlashEvents;
    return S_OK;
}

// ---- IConnectionPointContainer ----

HRESULT STDMETHODCALLTYPE FakeFlashControl::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    *points = new PointEnumerator(&point_);
    // The enumerator starts with one reference, which the caller owns.
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeFlashControl::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    // Only the event dispinterface has a point; any other IID gets null and
    // CONNECT_E_NOCONNECTION.
    if (!IsEqualIID(iid, kDiidFakeFlashEvents)) {
        *point = nullptr;
        return CONNECT_E_NOCONNECTION;
    }
    *point = &point_;
    // The reference goes to the control, through EventPoint::AddRef.
    point_.AddRef();
    return S_OK;
}

// ---- IFakeFlash ----

HRESULT STDMETHODCALLTYPE FakeFlashControl::Fire(DISPID dispid, DISPPARAMS* params, VARIANT* result)
{
    // Raising an event from a test goes straight to the point, which calls every connected sink.
    return point_.Fire(dispid, params, result);
}

ULONG STDMETHODCALLTYPE FakeFlashControl::SinkCount()
{
    return point_.SinkCount();
}

HWND STDMETHODCALLTYPE FakeFlashControl::ControlWindow()
{
    return window_;
}

ULONG STDMETHODCALLTYPE FakeFlashControl::References()
{
    // Reads the count without synchronisation, and the count includes the reference the caller
    // used to reach IFakeFlash.
    return static_cast<ULONG>(references_);
}

ULONG STDMETHODCALLTYPE FakeFlashControl::CallCount()
{
    return static_cast<ULONG>(calls_.size());
}

BSTR STDMETHODCALLTYPE FakeFlashControl::CallRecord(ULONG index)
{
    // Each record is copied into a new BSTR.
    return index < calls_.size() ? SysAllocString(calls_[index].c_str()) : nullptr;
}

void STDMETHODCALLTYPE FakeFlashControl::ClearCalls()
{
    // Clears only the log; the canned answer and the stored values remain.
    calls_.clear();
}

void STDMETHODCALLTYPE FakeFlashControl::SetAnswer(const VARIANT* value)
{
    // The previous answer is freed first, so a null pointer leaves answer_ as VT_EMPTY and reads
    // go back to the members' own answers.
    VariantClear(&answer_);
    if (value != nullptr)
        VariantCopy(&answer_, const_cast<VARIANT*>(value));
}

}  // namespace jv::fake
