// The fake control object: what an ActiveX host needs to site and activate it, automation over
// stored properties, class information and one connection point for its events.
#pragma once

#include "tests/fakes/flash_control/fake_flash.h"

#include <ocidl.h>
#include <olectl.h>

#include <map>
#include <string>
#include <vector>

namespace jv::fake {

// Forward declaration so EventPoint can hold a reference to the control, which is defined after
// it.
class FakeFlashControl;

// The control's one connection point; shares the control's reference count.
class EventPoint final : public IConnectionPoint {
public:
    // Only stores the reference, so the control can pass *this while its own later members are not
    // yet built.
    explicit EventPoint(FakeFlashControl& owner) : owner_(owner) { }
    ~EventPoint();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override;
    // Cookies run from 1 to kMaxSinks, following the index + 1 rule on sinks_, so a cookie of 0
    // never names a sink.
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override;

    // Hook that sends an event with the given dispid and arguments to the held sinks, for tests.
    HRESULT Fire(DISPID dispid, DISPPARAMS* params, VARIANT* result);
    ULONG SinkCount() const;

private:
    // Caps how many sinks can be held at once; with 8 slots the valid cookies are 1 through 8.
    static constexpr int kMaxSinks = 8;
    // A reference rather than a pointer: the point is a member of its owner, so the owner outlives
    // it.
    FakeFlashControl& owner_;
    // Zero-initialised, so every slot starts null and counts as free.
    IDispatch* sinks_[kMaxSinks] = {};  // one reference each; cookie = index + 1
};

// Every base inherits IUnknown, so the single QueryInterface, AddRef and Release below override
// all of them; a request for IUnknown itself has to pick one base pointer, since each base sits at
// its own address.
class FakeFlashControl final : public IDispatch,
                               public IOleObject,
                               public IOleInPlaceObject,
                               public IPersistStreamInit,
                               public IProvideClassInfo2,
                               public IConnectionPointContainer,
                               public IFakeFlash {
public:
    // The flags are kept unchanged in options_.
    explicit FakeFlashControl(unsigned options);
    ~FakeFlashControl();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    // Both work on references_, which starts at 1, so the creator owns the first reference without
    // calling AddRef.
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

    // IOleObject
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override;
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override;
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR app, LPCOLESTR object) override;
    HRESULT STDMETHODCALLTYPE Close(DWORD saveOption) override;
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD which, IMoniker* moniker) override;
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject* data, BOOL creation, DWORD reserved) override;
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD reserved, IDataObject** data) override;
    HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, LPMSG message, IOleClientSite* site, LONG index, HWND parent,
                                     LPCRECT position) override;
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** verbs) override;
    HRESULT STDMETHODCALLTYPE Update() override;
    HRESULT STDMETHODCALLTYPE IsUpToDate() override;
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* clsid) override;
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD form, LPOLESTR* type) override;
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD aspect, SIZEL* size) override;
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, SIZEL* size) override;
    // This is the IOleObject view-advise path for IAdviseSink; event sinks go through point_'s
    // Advise instead, with their own cookies.
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* sink, DWORD* connection) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD connection) override;
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** advise) override;
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD aspect, DWORD* status) override;
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE* palette) override;

    // IOleWindow, IOleInPlaceObject
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override;
    // Leaving in-place activation is when the reference held in inPlaceSite_ is given up.
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override;
    HRESULT STDMETHODCALLTYPE UIDeactivate() override;
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT clip) override;
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override;

    // IPersist, IPersistStreamInit
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override;
    HRESULT STDMETHODCALLTYPE IsDirty() override;
    HRESULT STDMETHODCALLTYPE Load(LPSTREAM stream) override;
    HRESULT STDMETHODCALLTYPE Save(LPSTREAM stream, BOOL clearDirty) override;
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override;
    // Under the IPersistStreamInit contract a host calls either this or Load before using a fresh
    // object, not both.
    HRESULT STDMETHODCALLTYPE InitNew() override;

    // IProvideClassInfo, IProvideClassInfo2
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* guid) override;

    // IConnectionPointContainer
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
    // point_ is the control's only connection point, so it is the one this can hand out.
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

    // IFakeFlash
    HRESULT STDMETHODCALLTYPE Fire(DISPID dispid, DISPPARAMS* params, VARIANT* result) override;
    ULONG STDMETHODCALLTYPE SinkCount() override;
    HWND STDMETHODCALLTYPE ControlWindow() override;
    // Lets tests read references_ directly to check that a host balanced its AddRef and Release
    // calls.
    ULONG STDMETHODCALLTYPE References() override;
    ULONG STDMETHODCALLTYPE CallCount() override;
    // The text at index comes from calls_ and is handed back as a BSTR.
    BSTR STDMETHODCALLTYPE CallRecord(ULONG index) override;
    void STDMETHODCALLTYPE ClearCalls() override;
    void STDMETHODCALLTYPE SetAnswer(const VARIANT* value) override;

private:
    // Private path taken by Invoke for members that are methods rather than properties.
    HRESULT CallMethod(DISPID dispid, DISPPARAMS* params, VARIANT* result);
    // Returns a reference into properties_; std::map keeps references to elements valid when other
    // keys are inserted later.
    VARIANT& Stored(DISPID dispid);

    LONG references_ = 1;
    unsigned options_;
    // Declared after references_ and options_, so those are already initialised when point_
    // receives *this.
    EventPoint point_{*this};
    IOleClientSite* site_ = nullptr;          // one reference
    IOleInPlaceSite* inPlaceSite_ = nullptr;  // one reference while active in place
    HWND window_ = nullptr;
    // Zeroed until the host sets an extent.
    SIZEL extent_{};
    std::map<DISPID, VARIANT> properties_;  // owned variants, cleared on destruction
    // Keys compare by std::wstring ordering, so unlike member-name lookup they are case-sensitive.
    std::map<std::wstring, std::wstring> variables_;
    std::vector<std::wstring> calls_;  // IFakeFlash::CallRecord
    // VT_EMPTY is zero, so the empty initialiser starts answer_ as VT_EMPTY.
    VARIANT answer_{};                 // IFakeFlash::SetAnswer; VT_EMPTY when none
};

// Counts controls alive in the process and records which interfaces were asked of them.
LONG LiveControls();
void NoteInterfaceAsked(const char* name);
// Returns a plain C string that tests can compare against the names recorded by
// NoteInterfaceAsked.
const char* InterfacesAsked();

}  // namespace jv::fake
