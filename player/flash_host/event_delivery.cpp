// The sink's Invoke: converts an event's arguments to plain words and calls the bound callback.
#include "player/flash_host/call_words.h"
#include "player/flash_host/control_host.h"
#include "player/flash_host/module_heap.h"

namespace jv::flash {
namespace {

// Texts cross the callback boundary as code page 936, the program's own text encoding.
constexpr UINT kTextCodePage = 936;

char* NewAnsiCopy(BSTR text)
{
    if (text == nullptr)
        return nullptr;
    int size = WideCharToMultiByte(kTextCodePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
    char* copy = static_cast<char*>(AllocZeroed(size > 0 ? size : 1));
    if (size > 0)
        WideCharToMultiByte(kTextCodePage, 0, text, -1, copy, size, nullptr, nullptr);
    return copy;
}

BSTR NewWideCopy(const char* text)
{
    if (text == nullptr)
        return nullptr;
    int size = MultiByteToWideChar(kTextCodePage, 0, text, -1, nullptr, 0);
    if (size <= 0)
        return SysAllocStringLen(nullptr, 0);
    BSTR copy = SysAllocStringLen(nullptr, size - 1);
    if (copy == nullptr)
        FailOutOfMemory();
    MultiByteToWideChar(kTextCodePage, 0, text, -1, copy, size);
    return copy;
}

bool IsEightByte(VARTYPE type)
{
    return type == VT_R8 || type == VT_DATE || type == VT_I8 || type == VT_UI8;
}

bool ReturnsReal(VARTYPE type)
{
    return type == VT_R8 || type == VT_DATE || type == VT_R4;
}

// Appends one argument's words; a text copy is recorded in `copies` for freeing after the call.
std::size_t AppendArgument(const VARIANT& argument, std::uintptr_t* words, char** copies, std::size_t& copyCount)
{
    VARTYPE type = V_VT(&argument);
    if (IsEightByte(type)) {
#if defined(__i386__)
        words[0] = static_cast<std::uintptr_t>(argument.ullVal);
        words[1] = static_cast<std::uintptr_t>(argument.ullVal >> 32);
        return 2;
#else
        words[0] = argument.ullVal;
        return 1;
#endif
    }
    if (type == VT_BSTR) {
        char* copy = NewAnsiCopy(V_BSTR(&argument));
        copies[copyCount++] = copy;
        words[0] = reinterpret_cast<std::uintptr_t>(copy);
        return 1;
    }
    if (type == VT_BOOL) {
        words[0] = V_BOOL(&argument) != 0 ? 1 : 0;
        return 1;
    }
#if defined(__x86_64__)
    // A pointer does not fit the first 32-bit word on this machine: hand over all of it.
    if ((type & VT_BYREF) != 0 || type == VT_DISPATCH || type == VT_UNKNOWN) {
        words[0] = reinterpret_cast<std::uintptr_t>(argument.byref);
        return 1;
    }
#endif
    words[0] = argument.ulVal;
    return 1;
}

double RealResult(const CallResult& call, VARTYPE type)
{
#if defined(__i386__)
    (void)type;
    return call.real;
#else
    // xmm0 holds either a double or, for a float result, a float in its low half.
    std::uint64_t bits = 0;
    __builtin_memcpy(&bits, &call.real, sizeof bits);
    if (type == VT_R4) {
        float value;
        std::uint32_t low = static_cast<std::uint32_t>(bits);
        __builtin_memcpy(&value, &low, sizeof value);
        return value;
    }
    return call.real;
#endif
}

void FillResult(VARIANT* result, VARTYPE type, const CallResult& call)
{
    auto word = static_cast<std::uintptr_t>(call.integer);
    switch (type) {
    case VT_BOOL:
        V_VT(result) = VT_BOOL;
        V_BOOL(result) = static_cast<std::uint32_t>(call.integer) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_R8:
        V_VT(result) = VT_R8;
        V_R8(result) = RealResult(call, type);
        break;
    case VT_DATE:
        V_VT(result) = VT_DATE;
        V_DATE(result) = RealResult(call, type);
        break;
    case VT_R4:
        V_VT(result) = VT_R4;
        V_R4(result) = static_cast<float>(RealResult(call, type));
        break;
    case VT_I8:
    case VT_UI8:
        V_VT(result) = type;
        result->ullVal = call.integer;
        break;
    case VT_BSTR:
        V_VT(result) = VT_BSTR;
        V_BSTR(result) = NewWideCopy(reinterpret_cast<const char*>(word));
        break;
    case VT_VARIANT:
        VariantInit(result);
        if (word != 0)
            VariantCopy(result, reinterpret_cast<VARIANT*>(word));
        break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
        V_VT(result) = type;
        V_UNKNOWN(result) = reinterpret_cast<IUnknown*>(word);
        if (word != 0)
            V_UNKNOWN(result)->AddRef();
        break;
    default:
        V_VT(result) = type;
        V_UI4(result) = static_cast<std::uint32_t>(call.integer);
        break;
    }
}

}  // namespace

HRESULT STDMETHODCALLTYPE ControlHost::Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                              EXCEPINFO*, UINT*)
{
    const EventTableEntry* entry = FindBound(dispid);
    if (entry == nullptr)
        return S_OK;
    UINT argumentCount = params != nullptr ? params->cArgs : 0;

    // The user value, then at most two words per argument.
    std::size_t capacity = 1 + 2 * static_cast<std::size_t>(argumentCount);
    if (capacity < kMinCallWords)
        capacity = kMinCallWords;
    auto* words = static_cast<std::uintptr_t*>(AllocZeroed(capacity * sizeof(std::uintptr_t)));
    auto* copies = static_cast<char**>(AllocZeroed((argumentCount + 1) * sizeof(char*)));
    std::size_t wordCount = 0;
    std::size_t copyCount = 0;
    words[wordCount++] = entry->user;
    // rgvarg lists the arguments last first.
    for (UINT i = argumentCount; i > 0; --i)
        wordCount += AppendArgument(params->rgvarg[i - 1], words + wordCount, copies, copyCount);
    if (wordCount > capacity)
        FailInternal(kCheckCallWords, static_cast<unsigned>(wordCount));

    // The entry may be rebound by the callback; keep what this call needs.
    VARTYPE resultType = entry->resultType;
    CallResult call = CallWords(entry->callback, words, wordCount, ReturnsReal(resultType));

    for (std::size_t i = 0; i < copyCount; ++i)
        FreeBlock(copies[i]);
    for (UINT i = 0; i < argumentCount; ++i) {
        VARIANT& argument = params->rgvarg[i];
        if (V_VT(&argument) == (VT_BYREF | VT_BOOL) && V_BOOLREF(&argument) != nullptr && *V_BOOLREF(&argument) != 0)
            *V_BOOLREF(&argument) = VARIANT_TRUE;
    }
    // An event declared without a result (VT_VOID) leaves the result variant alone: VT_VOID is no
    // valid content for a VARIANT.
    if (result != nullptr && resultType != VT_EMPTY && resultType != VT_VOID)
        FillResult(result, resultType, call);
    FreeBlock(copies);
    FreeBlock(words);
    return S_OK;
}

}  // namespace jv::flash
