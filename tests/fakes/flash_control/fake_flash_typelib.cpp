/*
 * Builds the fake control's type information in memory: a type library holding an automation
 * dispinterface, an event dispinterface whose methods come from kEvents, and a class that names
 * the first as its default interface and the second as its default source. GetFakeFlashTypes
 * builds one set for each event-result choice on first use and keeps it in a static slot. The
 * choice decides whether events declare the results listed in kEvents or return void. Build takes
 * an ITypeInfo from each ICreateTypeInfo, links and lays out the types, and never releases the
 * library, so the returned type infos stay usable for the process's life.
 */
#include "tests/fakes/flash_control/fake_flash_typelib.h"

#include "player/flash_host/flash_host.h"
#include "tests/fakes/flash_control/fake_flash.h"

#include <array>

namespace jv::fake {
namespace {

// {6A1D3C55-91E4-4B6F-8C1B-3E5F2A7D9B01}
constexpr GUID kLibraryId = {0x6a1d3c55, 0x91e4, 0x4b6f, {0x8c, 0x1b, 0x3e, 0x5f, 0x2a, 0x7d, 0x9b, 0x01}};

// One event method of the event dispinterface; only the first parameterCount entries of parameters
// are used.
struct EventShape {
    const wchar_t* name;
    DISPID dispid;
    std::array<VARTYPE, 2> parameters;
    int parameterCount;
    VARTYPE declaredResult;  // used with kEventResults
};

constexpr EventShape kEvents[] = {
    {L"OnReadyStateChange", flash::kDispidReadyStateChange, {VT_I4, VT_EMPTY}, 1, VT_BOOL},
    {L"OnProgress", flash::kDispidProgress, {VT_I4, VT_EMPTY}, 1, VT_R8},
    {L"FSCommand", flash::kDispidFsCommand, {VT_BSTR, VT_BSTR}, 2, VT_I4},
    {L"FlashCall", flash::kDispidFlashCall, {VT_BSTR, VT_EMPTY}, 1, VT_BSTR},
};

template <class T>
T* As(IUnknown* object, REFIID iid)
{
    T* result = nullptr;
    // result starts null, so a failed query hands back null rather than an uninitialised pointer.
    object->QueryInterface(iid, reinterpret_cast<void**>(&result));
    return result;
}

void AddEvents(ICreateTypeInfo* events, bool eventResults)
{
    UINT index = 0;
    for (const EventShape& shape : kEvents) {
        ELEMDESC parameters[2] = {};
        // Fills only the used parameters and marks each one as an input.
        for (int i = 0; i < shape.parameterCount; ++i) {
            parameters[i].tdesc.vt = shape.parameters[i];
            parameters[i].paramdesc.wParamFlags = PARAMFLAG_FIN;
        }
        FUNCDESC function = {};
        function.memid = shape.dispid;
        function.funckind = FUNC_DISPATCH;
        function.invkind = INVOKE_FUNC;
        function.callconv = CC_STDCALL;
        function.cParams = static_cast<SHORT>(shape.parameterCount);
        function.lprgelemdescParam = parameters;
        // With eventResults, OnProgress declares VT_R8 and FSCommand VT_I4; without it, every
        // event returns VT_VOID.
        function.elemdescFunc.tdesc.vt = eventResults ? shape.declaredResult : VARTYPE{VT_VOID};
        // The function index follows kEvents order, so the same index later names the function and
        // its parameters.
        events->AddFuncDesc(index, &function);
        const wchar_t* names[3] = {shape.name, L"a", L"b"};
        // The count includes the method name, so FSCommand passes 3 names (itself, "a", "b") and
        // each other event passes 2.
        events->SetFuncAndParamNames(index, const_cast<LPOLESTR*>(names), 1 + shape.parameterCount);
        ++index;
    }
}

FakeFlashTypes* Build(bool eventResults)
{
    ICreateTypeLib2* library = nullptr;
#if defined(_WIN64)
    // The library's system kind follows the build's pointer width.
    SYSKIND kind = SYS_WIN64;
#else
    SYSKIND kind = SYS_WIN32;
#endif
    // The file name is only recorded; nothing here saves the library to disk.
    if (FAILED(CreateTypeLib2(kind, L"fake_flash.tlb", &library)))
        return nullptr;
    library->SetGuid(kLibraryId);
    library->SetName(const_cast<LPOLESTR>(L"FakeFlashLib"));

    ICreateTypeInfo* automation = nullptr;
    ICreateTypeInfo* events = nullptr;
    ICreateTypeInfo* coclass = nullptr;
    library->CreateTypeInfo(const_cast<LPOLESTR>(L"IFakeShockwaveFlash"), TKIND_DISPATCH, &automation);
    library->CreateTypeInfo(const_cast<LPOLESTR>(L"FakeShockwaveFlashEvents"), TKIND_DISPATCH, &events);
    library->CreateTypeInfo(const_cast<LPOLESTR>(L"FakeShockwaveFlash"), TKIND_COCLASS, &coclass);
    // Returning null leaves the cached slot empty, so the next GetFakeFlashTypes call tries to
    // build again.
    if (automation == nullptr || events == nullptr || coclass == nullptr)
        return nullptr;
    automation->SetGuid(kDiidFakeFlash);
    events->SetGuid(kDiidFakeFlashEvents);
    coclass->SetGuid(kFlashClsid);
    AddEvents(events, eventResults);

    // The ITypeInfo references taken here are the ones the returned struct keeps after the
    // creation interfaces are released below.
    auto* types = new FakeFlashTypes{As<ITypeInfo>(automation, IID_ITypeInfo), As<ITypeInfo>(events, IID_ITypeInfo),
                                     As<ITypeInfo>(coclass, IID_ITypeInfo)};
    HREFTYPE automationRef = 0;
    HREFTYPE eventsRef = 0;
    coclass->AddRefTypeInfo(types->automation, &automationRef);
    coclass->AddRefTypeInfo(types->events, &eventsRef);
    // Implemented type 0 is the automation interface as default; type 1 is the event interface as
    // default source, which is where a host looks for the events.
    coclass->AddImplType(0, automationRef);
    coclass->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT);
    coclass->AddImplType(1, eventsRef);
    coclass->SetImplTypeFlags(1, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
    // LayOut runs only after every function and implemented type has been added.
    automation->LayOut();
    events->LayOut();
    coclass->LayOut();
    automation->Release();
    events->Release();
    coclass->Release();
    // The library stays for the process's life, like the types taken from it.
    return types;
}

}  // namespace

const FakeFlashTypes* GetFakeFlashTypes(bool eventResults)
{
    static FakeFlashTypes* withResults = nullptr;
    static FakeFlashTypes* withoutResults = nullptr;
    // A reference to the static for this choice, so the built set is stored where later calls find
    // it.
    FakeFlashTypes*& slot = eventResults ? withResults : withoutResults;
    if (slot == nullptr)
        slot = Build(eventResults);
    return slot;
}

}  // namespace jv::fake
