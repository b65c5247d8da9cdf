#include "automation/variant.h"

#include <climits>
#include <cmath>

#include "text/code_page.h"

namespace jv::automation {

namespace {

std::string BstrToText(BSTR text)
{
    return text ? Narrow(std::wstring_view(text, SysStringLen(text))) : std::string();
}

}  // namespace

Variant Variant::Bool(bool value)
{
    Variant v;
    v.value_.vt = VT_BOOL;
    v.value_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

Variant Variant::Int(LONG value)
{
    Variant v;
    v.value_.vt = VT_I4;
    v.value_.lVal = value;
    return v;
}

Variant Variant::Real(double value)
{
    Variant v;
    v.value_.vt = VT_R8;
    v.value_.dblVal = value;
    return v;
}

Variant Variant::Object(IDispatch* object)
{
    Variant v;
    v.value_.vt = VT_DISPATCH;
    v.value_.pdispVal = object;
    if (object)
        object->AddRef();
    return v;
}

Variant Variant::Text(std::string_view text)
{
    Variant v;
    v.value_.vt = VT_BSTR;
    // Converted straight into the string, made with room for the most units the text can give and
    // then cut to what it gave (the keyword search hands the whole catalog over on every keystroke).
    const UINT room = text.size() <= INT_MAX ? UINT(text.size()) : 0;
    BSTR wide = SysAllocStringLen(nullptr, room);
    if (wide) {
        const UINT length = UINT(WidenInto(text.substr(0, room), wide));
        // The kept part is copied before the old string goes, so it may come from the string itself.
        if (length < room && !SysReAllocStringLen(&wide, wide, length)) {
            SysFreeString(wide);
            wide = SysAllocStringLen(nullptr, 0);
        }
    }
    v.value_.bstrVal = wide;
    return v;
}

std::string VariantToText(const VARIANT& value)
{
    if (value.vt == VT_BSTR)
        return BstrToText(value.bstrVal);
    if (value.vt == VT_EMPTY || value.vt == VT_NULL)
        return {};
    // No VARIANT_ALPHABOOL: booleans read as "-1" and "0", never as words.
    Variant converted;
    if (FAILED(VariantChangeType(converted.Receive(), const_cast<VARIANT*>(&value), 0, VT_BSTR)))
        return {};
    return BstrToText(converted.Get().bstrVal);
}

double VariantToNumber(const VARIANT& value)
{
    if (value.vt == VT_R8)
        return value.dblVal;
    if (value.vt == VT_I4)
        return value.lVal;
    Variant converted;
    if (FAILED(VariantChangeType(converted.Receive(), const_cast<VARIANT*>(&value), 0, VT_R8)))
        return 0;
    return converted.Get().dblVal;
}

int VariantToInt(const VARIANT& value)
{
    const double number = std::trunc(VariantToNumber(value));
    if (std::isnan(number))
        return 0;
    if (number >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (number <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(number);
}

ComPtr<IDispatch> VariantToObject(const VARIANT& value)
{
    if (value.vt == VT_DISPATCH)
        return ComPtr<IDispatch>::Share(value.pdispVal);
    ComPtr<IDispatch> object;
    if (value.vt == VT_UNKNOWN && value.punkVal)
        value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(object.Receive()));
    return object;
}

}  // namespace jv::automation
