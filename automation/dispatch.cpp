/*
 * Makes late-bound automation calls. Each public call goes through Invoke, which gets the member's
 * DISPID from the Member (looked up by name once, then cached), packs up to four arguments in
 * reverse order into a fixed array and calls IDispatch::Invoke. Property puts also pass the one
 * named argument that IDispatch requires. The exception strings that come back with
 * DISP_E_EXCEPTION are freed here, so callers only ever see the HRESULT.
 */
#include "automation/dispatch.h"

#include <cassert>

namespace jv::automation {

namespace {

constexpr std::size_t kMaxArguments = 4;

// `propertyPut` adds the DISPID_PROPERTYPUT named argument. `result` may be null, and then the
// callee gets no slot for a value.
HRESULT Invoke(IDispatch* object, Member& member, WORD flags, Variant* result,
               std::initializer_list<const Variant*> arguments, bool propertyPut)
{
    if (!object)
        return E_POINTER;
    DISPID id;
    if (HRESULT hr = member.Resolve(object, id); FAILED(hr))
        return hr;

    // The assert stops debug builds, and release builds get E_INVALIDARG instead of writing past
    // `args`.
    assert(arguments.size() <= kMaxArguments);
    if (arguments.size() > kMaxArguments)
        return E_INVALIDARG;
    // IDispatch takes its arguments last to first. These are shallow copies: the callee only
    // reads in-arguments, and the Variants keep ownership.
    VARIANTARG args[kMaxArguments];
    std::size_t count = 0;
    // Walks the list backwards. For a call given (a, b, c), args becomes {c, b, a}, the order
    // DISPPARAMS expects.
    for (auto it = arguments.end(); it != arguments.begin();)
        args[count++] = (*--it)->Get();

    // IDispatch only accepts a property put when its value is marked with this named argument.
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params{};
    params.rgvarg = count ? args : nullptr;
    params.cArgs = static_cast<UINT>(count);
    if (propertyPut) {
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    EXCEPINFO exception{};
    UINT badArgument = 0;
    const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                      result ? result->Receive() : nullptr, &exception, &badArgument);
    // With DISP_E_EXCEPTION, the caller owns the strings in EXCEPINFO. SysFreeString ignores null,
    // so any fields the server left empty are fine.
    if (hr == DISP_E_EXCEPTION) {
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
    }
    return hr;
}

}  // namespace

HRESULT Member::Resolve(IDispatch* object, DISPID& id)
{
    // Only the first use calls GetIDsOfNames. A failed lookup leaves the cache unknown, so the
    // next call tries again.
    if (id_ == DISPID_UNKNOWN) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(name_)};
        DISPID found = DISPID_UNKNOWN;
        if (HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &found); FAILED(hr))
            return hr;
        id_ = found;
    }
    id = id_;
    return S_OK;
}

ComPtr<IDispatch> CreateObject(const wchar_t* progId)
{
    ComPtr<IDispatch> object;
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(progId, &clsid)))
        return object;
    // On failure CoCreateInstance leaves the pointer null, so the null return covers every
    // failure.
    CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IDispatch, reinterpret_cast<void**>(object.Receive()));
    return object;
}

HRESULT GetProperty(IDispatch* object, Member& member, Variant* result, std::initializer_list<const Variant*> arguments)
{
    // Collections' "Item" is a property with an index in some servers and a method in others.
    const WORD flags = arguments.size() ? DISPATCH_PROPERTYGET | DISPATCH_METHOD : DISPATCH_PROPERTYGET;
    Variant ignored;
    // A get always receives a result slot. An unwanted value lands in `ignored` and is released
    // when it goes out of scope.
    return Invoke(object, member, flags, result ? result : &ignored, arguments, false);
}

HRESULT PutProperty(IDispatch* object, Member& member, const Variant& value)
{
    return Invoke(object, member, DISPATCH_PROPERTYPUT, nullptr, {&value}, true);
}

HRESULT CallMethod(IDispatch* object, Member& member, Variant* result, std::initializer_list<const Variant*> arguments)
{
    return Invoke(object, member, DISPATCH_METHOD, result, arguments, false);
}

}  // namespace jv::automation
