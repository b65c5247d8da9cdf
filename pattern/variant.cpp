/*
 * Converts between the program's narrow text in code page kCodePage and COM's UTF-16 BSTRs, and
 * reads VARIANTs as text, numbers, ints or dispatch objects. The Variant factories build bool, int
 * and text values, and Text's BSTR comes from ToBstr. Each reader first takes the variant's own
 * type when it already fits, and otherwise converts into a temporary Variant with
 * VariantChangeType. Any failure gives empty text, 0 or a null object rather than an error.
 */
#include "pattern/variant.h"

#include <climits>
#include <cmath>

namespace jv::automation {

namespace {

constexpr UINT kCodePage = 936;

}  // namespace

Variant Variant::Bool(bool value)
{
    Variant v;
    v.value_.vt = VT_BOOL;
    // VARIANT_TRUE is -1, which is why VariantToText reads a true value as "-1".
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

Variant Variant::Text(std::string_view text)
{
    Variant v;
    v.value_.vt = VT_BSTR;
    v.value_.bstrVal = ToBstr(text);
    return v;
}

std::string ToText(const wchar_t* wide, std::size_t length)
{
    // The upper limit keeps length * 2, the output buffer size, inside an int; null, empty or
    // over-long input gives empty text.
    if (!wide || length == 0 || length > INT_MAX / 2)
        return {};
    // One UTF-16 unit gives at most two bytes of code page 936, so one pass is enough.
    const int wideLength = static_cast<int>(length);
    std::string text(length * 2, '\0');
    const int size = WideCharToMultiByte(kCodePage, 0, wide, wideLength, text.data(), static_cast<int>(text.size()),
                                         nullptr, nullptr);
    // A failed conversion returns 0 and leaves empty text; otherwise the buffer is trimmed to the
    // bytes written, so 3 ASCII units give 3 bytes from a 6-byte buffer.
    text.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    return text;
}

BSTR ToBstr(std::string_view text)
{
    if (text.size() > INT_MAX)
        return SysAllocStringLen(nullptr, 0);
    const int byteLength = static_cast<int>(text.size());
    // The first call only measures the UTF-16 length. Empty text skips it and gets a zero-length
    // BSTR rather than a null one.
    const int size = byteLength ? MultiByteToWideChar(kCodePage, 0, text.data(), byteLength, nullptr, 0) : 0;
    BSTR wide = SysAllocStringLen(nullptr, static_cast<UINT>(size > 0 ? size : 0));
    if (wide && size > 0)
        MultiByteToWideChar(kCodePage, 0, text.data(), byteLength, wide, size);
    return wide;
}

std::string VariantToText(const VARIANT& value)
{
    if (value.vt == VT_BSTR)
        return ToText(value.bstrVal, SysStringLen(value.bstrVal));
    if (value.vt == VT_EMPTY || value.vt == VT_NULL)
        return {};
    // No VARIANT_ALPHABOOL: booleans read as "-1" and "0", never as words.
    Variant converted;
    // Converts into a separate Variant, so the caller's value keeps its type.
    if (FAILED(VariantChangeType(converted.Receive(), const_cast<VARIANT*>(&value), 0, VT_BSTR)))
        return {};
    return ToText(converted.Get().bstrVal, SysStringLen(converted.Get().bstrVal));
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
    // Truncates toward zero and then clamps: 2.9 gives 2, -2.9 gives -2, 3e9 gives INT_MAX and NaN
    // gives 0.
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
    // An unknown pointer is asked for IDispatch; any other type, a null unknown or a failed query
    // gives a null object.
    if (value.vt == VT_DISPATCH)
        return ComPtr<IDispatch>::Share(value.pdispVal);
    ComPtr<IDispatch> object;
    if (value.vt == VT_UNKNOWN && value.punkVal)
        value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(object.Receive()));
    return object;
}

}  // namespace jv::automation
