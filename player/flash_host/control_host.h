// The one object through which flash.dll holds the hosted control: its event sink, the control,
// the event connection and the table of events that callbacks can be bound to.
#pragma once

#include <ole2.h>
#include <oaidl.h>
#include <ocidl.h>

#include <cstdint>

namespace jv::flash {

struct EventTableEntry {
    DISPID dispid;
    const void* callback;  // null when no callback is bound
    std::uintptr_t user;   // handed to the callback first
    VARTYPE resultType;    // declared result; a pointer type is replaced by the type it points to
};

// Created at process attach and destroyed at process detach; the reference count is kept for
// COM's sake but never destroys the object.
class ControlHost final : public IDispatch {
public:
    static ControlHost* New();
    static void operator delete(void* block);

    // IUnknown and IDispatch: the sink for the control's events.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argError) override;
    ~ControlHost();

    // Drops the connection, the table and the control, as before hosting a new control.
    void Reset();
    // Takes over `control` (one reference) and connects to its events when they can be found.
    void Host(IUnknown* control);
    IUnknown* Control() const { return control_; }
    void BindEvent(DISPID dispid, const void* callback, std::uintptr_t user);

private:
    ControlHost() = default;
    bool FindEventInterface();
    void BuildEventTable(ITypeInfo* events);
    void FreeEventTable();
    void Connect();
    void Disconnect();
    const EventTableEntry* FindBound(DISPID dispid) const;

    ULONG references_ = 0;
    IUnknown* control_ = nullptr;  // one reference, or null
    DWORD cookie_ = 0;             // 0 when not connected
    IID eventInterface_{};         // GUID_NULL when not found
    EventTableEntry* table_ = nullptr;
    UINT entryCount_ = 0;
};

}  // namespace jv::flash
