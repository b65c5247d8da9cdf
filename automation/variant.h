// An automation value owned by its holder, and the conversions between such values and the
// program's code page 936 texts, numbers and objects. Texts cross with code page 936 whatever the
// system's ANSI code page is, so Chinese texts survive on any system locale.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <string_view>

#include "win/com_ptr.h"

namespace jv::automation {

class Variant {
public:
    Variant() { VariantInit(&value_); }
    ~Variant() { VariantClear(&value_); }
    Variant(Variant&& other) noexcept : value_(other.value_) { VariantInit(&other.value_); }
    Variant& operator=(Variant&& other) noexcept
    {
        if (this != &other) {
            VariantClear(&value_);
            value_ = other.value_;
            VariantInit(&other.value_);
        }
        return *this;
    }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    static Variant Bool(bool value);
    static Variant Int(LONG value);
    static Variant Real(double value);
    // Holds a reference of its own to the object (none for null).
    static Variant Object(IDispatch* object);
    // An empty string when the text cannot be allocated.
    static Variant Text(std::string_view text);

    const VARIANT& Get() const { return value_; }
    // For out-parameters: clears what is held and hands out the slot to fill.
    VARIANT* Receive()
    {
        VariantClear(&value_);
        return &value_;
    }

private:
    VARIANT value_;
};

// Empty for an empty or null value or one that does not convert. A boolean becomes "-1" or "0".
std::string VariantToText(const VARIANT& value);
// 0 for a value that does not convert to a number.
double VariantToNumber(const VARIANT& value);
// Truncated toward zero, clipped to the int range; 0 for a value that is not a number.
int VariantToInt(const VARIANT& value);
// The object a value holds (VT_DISPATCH, or an object reached through VT_UNKNOWN), or null.
ComPtr<IDispatch> VariantToObject(const VARIANT& value);

}  // namespace jv::automation
