/*
 * Implements the host's lifetime, its identity as an IDispatch event sink and its connection to
 * the hosted control's events. The object lives in a zeroed module-heap block and is constructed
 * in place; its reference count is kept, but Release never deletes it. Host stores the control,
 * and when FindEventInterface finds a source interface, which also builds the event table, Connect
 * advises this sink. Reset undoes this in order: disconnect, free the table, release the control.
 * BindEvent fills table entries that FindBound later reads for Invoke.
 */
#include "player/flash_host/control_host.h"

#include "player/flash_host/module_heap.h"

#include <new>

namespace jv::flash {

ControlHost* ControlHost::New()
{
    // The matching operator delete returns the block through FreeBlock, so deleting the pointer
    // gives it back to the same heap.
    return new (AllocZeroed(sizeof(ControlHost))) ControlHost();
}

void ControlHost::operator delete(void* block)
{
    FreeBlock(block);
}

ControlHost::~ControlHost()
{
    Reset();
}

HRESULT STDMETHODCALLTYPE ControlHost::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    // Answers for the event interface once it has been found, in addition to IUnknown and
    // IDispatch.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        (!IsEqualIID(eventInterface_, GUID_NULL) && IsEqualIID(iid, eventInterface_))) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE ControlHost::AddRef()
{
    return ++references_;
}

// The module destroys the host at process detach; references never do.
ULONG STDMETHODCALLTYPE ControlHost::Release()
{
    return --references_;
}

HRESULT STDMETHODCALLTYPE ControlHost::GetTypeInfoCount(UINT*)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ControlHost::GetTypeInfo(UINT, LCID, ITypeInfo**)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE ControlHost::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

void ControlHost::Reset()
{
    // The count is zeroed before Disconnect, so Disconnect's AddRef and the release by Unadvise or
    // by its own Release bring it back to 0.
    references_ = 0;
    if (cookie_ != 0)
        Disconnect();
    FreeEventTable();
    // The control is released last because Disconnect needs control_ to reach the connection
    // point.
    if (control_ != nullptr) {
        control_->Release();
        control_ = nullptr;
    }
}

void ControlHost::Host(IUnknown* control)
{
    // The reference is taken over without AddRef, and any earlier control_ is not released here,
    // so Reset comes first.
    control_ = control;
    if (control_ != nullptr && FindEventInterface())
        Connect();
}

void ControlHost::FreeEventTable()
{
    FreeBlock(table_);
    // Clearing the pointer and the count together keeps BindEvent and FindBound from walking a
    // freed table.
    table_ = nullptr;
    entryCount_ = 0;
}

void ControlHost::Connect()
{
    IConnectionPointContainer* container = nullptr;
    if (FAILED(control_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))))
        return;
    IConnectionPoint* point = nullptr;
    if (SUCCEEDED(container->FindConnectionPoint(eventInterface_, &point))) {
        // The control's reference to the sink is not counted: the sink lives as long as the module.
        if (SUCCEEDED(point->Advise(static_cast<IDispatch*>(this), &cookie_))) {
            Release();
        } else {
            // A failed Advise leaves cookie_ at 0, so Reset does not try to disconnect.
            cookie_ = 0;
        }
        point->Release();
    }
    container->Release();
}

void ControlHost::Disconnect()
{
    // Unadvise releases the control's reference, which Connect gave back; take it again first.
    AddRef();
    bool released = false;
    IConnectionPointContainer* container = nullptr;
    if (control_ != nullptr &&
        SUCCEEDED(control_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)))) {
        IConnectionPoint* point = nullptr;
        if (SUCCEEDED(container->FindConnectionPoint(eventInterface_, &point))) {
            // A successful Unadvise released the reference taken above; otherwise the Release
            // below drops it, so the count ends where it started.
            released = SUCCEEDED(point->Unadvise(cookie_));
            point->Release();
        }
        container->Release();
    }
    cookie_ = 0;
    if (!released)
        Release();
}

void ControlHost::BindEvent(DISPID dispid, const void* callback, std::uintptr_t user)
{
    // Only events already in the table can be bound; an unknown dispid is ignored, and with
    // duplicate dispids only the first entry is updated.
    for (UINT i = 0; i < entryCount_; ++i) {
        if (table_[i].dispid == dispid) {
            table_[i].callback = callback;
            table_[i].user = user;
            return;
        }
    }
}

const EventTableEntry* ControlHost::FindBound(DISPID dispid) const
{
    for (UINT i = 0; i < entryCount_; ++i) {
        // Entries without a callback are skipped, so Invoke returns at once for an unbound event.
        if (table_[i].dispid == dispid && table_[i].callback != nullptr)
            return &table_[i];
    }
    return nullptr;
}

}  // namespace jv::flash
