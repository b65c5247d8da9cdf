// Finding the control's default source dispinterface and the events it declares.
#include "player/flash_host/control_host.h"

#include "player/flash_host/module_heap.h"

namespace jv::flash {
namespace {

// Compared against flags & 7, so an implemented type that is also marked restricted does not count
// as the default source.
constexpr int kDefaultSourceFlags = IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE;

// Step 1: the control names its default source interface itself.
void AskClassInfo2(IUnknown* control, IID& found)
{
    IProvideClassInfo2* info = nullptr;
    if (FAILED(control->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&info))))
        return;
    GUID guid;
    // On any failure found stays unchanged; the caller starts it at GUID_NULL.
    if (SUCCEEDED(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &guid)))
        found = guid;
    info->Release();
}

// Step 2: the first implemented type of the class that is its default source. Gives the type's
// information with a reference, or null.
ITypeInfo* DefaultSourceFromClassInfo(IUnknown* control)
{
    IProvideClassInfo* info = nullptr;
    if (FAILED(control->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&info))))
        return nullptr;
    ITypeInfo* source = nullptr;
    ITypeInfo* classInfo = nullptr;
    if (SUCCEEDED(info->GetClassInfo(&classInfo))) {
        TYPEATTR* attr = nullptr;
        UINT implemented = 0;
        if (SUCCEEDED(classInfo->GetTypeAttr(&attr))) {
            // If the attributes cannot be read, implemented stays 0 and no source is found.
            implemented = attr->cImplTypes;
            classInfo->ReleaseTypeAttr(attr);
        }
        for (UINT i = 0; i < implemented; ++i) {
            INT flags = 0;
            if (FAILED(classInfo->GetImplTypeFlags(i, &flags)) || (flags & 7) != kDefaultSourceFlags)
                continue;
            HREFTYPE ref = 0;
            if (SUCCEEDED(classInfo->GetRefTypeOfImplType(i, &ref)))
                classInfo->GetRefTypeInfo(ref, &source);
            // The search stops at the first default source even when its type information cannot
            // be fetched; source is then null.
            break;
        }
        classInfo->Release();
    }
    info->Release();
    return source;
}

// Step 3: the first connection point's interface, looked up in the type library that holds the
// control's own automation type. Gives that type's information with a reference, or null.
ITypeInfo* SourceFromConnectionPoints(IUnknown* control, IID& found)
{
    IConnectionPointContainer* container = nullptr;
    if (FAILED(control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))))
        return nullptr;
    IEnumConnectionPoints* points = nullptr;
    if (SUCCEEDED(container->EnumConnectionPoints(&points))) {
        points->Reset();
        IConnectionPoint* point = nullptr;
        ULONG fetched = 0;
        // Only the first connection point is considered, even when the control has several.
        if (points->Next(1, &point, &fetched) == S_OK && point != nullptr) {
            IID iid;
            if (SUCCEEDED(point->GetConnectionInterface(&iid)))
                found = iid;
            point->Release();
        }
        points->Release();
    }
    container->Release();
    if (IsEqualIID(found, GUID_NULL))
        return nullptr;

    ITypeInfo* source = nullptr;
    IDispatch* dispatch = nullptr;
    if (SUCCEEDED(control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
        ITypeInfo* own = nullptr;
        // The source is looked up only in the library of the control's own dispatch type. If it
        // lives elsewhere, source stays null while found keeps the id, so events are connected
        // without a table and nothing can be bound.
        if (SUCCEEDED(dispatch->GetTypeInfo(0, 0, &own))) {
            ITypeLib* library = nullptr;
            UINT index = 0;
            if (SUCCEEDED(own->GetContainingTypeLib(&library, &index))) {
                library->GetTypeInfoOfGuid(found, &source);
                library->Release();
            }
            own->Release();
        }
        dispatch->Release();
    }
    return source;
}

}  // namespace

bool ControlHost::FindEventInterface()
{
    // Step 1's id takes precedence, and step 2's type supplies the id only when step 1 gave none.
    // Step 2's type builds the table either way, and step 3 runs only when both leave the id null.
    eventInterface_ = GUID_NULL;
    AskClassInfo2(control_, eventInterface_);

    if (ITypeInfo* source = DefaultSourceFromClassInfo(control_)) {
        if (IsEqualIID(eventInterface_, GUID_NULL)) {
            TYPEATTR* attr = nullptr;
            if (SUCCEEDED(source->GetTypeAttr(&attr))) {
                eventInterface_ = attr->guid;
                source->ReleaseTypeAttr(attr);
            }
        }
        BuildEventTable(source);
        source->Release();
    }

    if (IsEqualIID(eventInterface_, GUID_NULL)) {
        if (ITypeInfo* source = SourceFromConnectionPoints(control_, eventInterface_)) {
            BuildEventTable(source);
            source->Release();
        }
    }
    return !IsEqualIID(eventInterface_, GUID_NULL);
}

void ControlHost::BuildEventTable(ITypeInfo* events)
{
    FreeEventTable();
    TYPEATTR* attr = nullptr;
    UINT count = 0;
    if (SUCCEEDED(events->GetTypeAttr(&attr))) {
        count = attr->cFuncs;
        events->ReleaseTypeAttr(attr);
    }
    // At least one entry is allocated, so a type with no functions still gets a block, while
    // entryCount_ stays 0.
    table_ = static_cast<EventTableEntry*>(AllocZeroed(sizeof(EventTableEntry) * (count == 0 ? 1 : count)));
    entryCount_ = count;
    for (UINT i = 0; i < count; ++i) {
        FUNCDESC* function = nullptr;
        // A failed description leaves its entry zeroed: resultType VT_EMPTY means Invoke never
        // fills a result for it.
        if (FAILED(events->GetFuncDesc(i, &function)))
            continue;
        const TYPEDESC& result = function->elemdescFunc.tdesc;
        table_[i].dispid = function->memid;
        // One level of pointer is removed: a function declared as returning VARIANT_BOOL* records
        // VT_BOOL.
        table_[i].resultType = (result.vt == VT_PTR && result.lptdesc != nullptr) ? result.lptdesc->vt : result.vt;
        events->ReleaseFuncDesc(function);
    }
}

}  // namespace jv::flash
