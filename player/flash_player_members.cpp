// FlashPlayer's wrappers of the control's members, driven by name through automation.
#include "player/flash_player.h"

#include "automation/dispatch.h"
#include "automation/variant.h"

namespace jv {
namespace {

using automation::Variant;
using Arguments = std::initializer_list<const Variant*>;

// The holder keeps the control's IUnknown; its members are reached through its IDispatch.
ComPtr<IDispatch> DispatchOf(IUnknown* object)
{
    // A null IUnknown yields an empty pointer, and a failed QueryInterface leaves it empty too;
    // either way the empty pointer is handed on to the automation call below.
    ComPtr<IDispatch> dispatch;
    if (object != nullptr)
        object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch.Receive()));
    return dispatch;
}

// Every call looks its member up afresh: each Create may bring a new control.
Variant Call(IUnknown* object, const wchar_t* name, Arguments arguments = {})
{
    // On a failed HRESULT a fresh default Variant is returned instead of result, so callers
    // convert that default rather than anything the call may have partly written.
    Variant result;
    automation::Member member(name);
    if (FAILED(automation::CallMethod(DispatchOf(object).Get(), member, &result, arguments)))
        return Variant();
    return result;
}

// Same lookup and failure rule as Call, but invoked as a property get; the optional arguments
// travel with the get, which is how the property helpers below pass their value.
Variant Read(IUnknown* object, const wchar_t* name, Arguments arguments = {})
{
    Variant result;
    automation::Member member(name);
    if (FAILED(automation::GetProperty(DispatchOf(object).Get(), member, &result, arguments)))
        return Variant();
    return result;
}

// The put's HRESULT is dropped, so a rejected write is silent; the property helpers follow every
// write with a read, and that read reports what the control actually holds.
void Write(IUnknown* object, const wchar_t* name, const Variant& value)
{
    automation::Member member(name);
    automation::PutProperty(DispatchOf(object).Get(), member, value);
}

std::string AsText(const Variant& value)
{
    return automation::VariantToText(value.Get());
}
// Every conversion takes the raw VARIANT, so a default Variant from a failed call is converted
// like any other value.
int AsInt(const Variant& value)
{
    return automation::VariantToInt(value.Get());
}
double AsReal(const Variant& value)
{
    return automation::VariantToNumber(value.Get());
}
// Goes through the numeric conversion, so any nonzero value counts as true; for example
// VARIANT_TRUE (-1) becomes -1.0 and then true.
bool AsBool(const Variant& value)
{
    return automation::VariantToNumber(value.Get()) != 0;
}

// A read/write property: written when a value is given, then read with the value (or its type's
// empty value) as the read's one argument.
std::string TextProperty(IUnknown* object, const wchar_t* name, const std::optional<std::string>& value)
{
    // Built even when no value is given, because the read always sends one argument; with no value
    // it carries an empty string.
    Variant given = Variant::Text(value.value_or(std::string()));
    if (value)
        Write(object, name, given);
    return AsText(Read(object, name, {&given}));
}

int IntProperty(IUnknown* object, const wchar_t* name, std::optional<int> value)
{
    // Example: IntProperty(obj, L"FrameNum", std::nullopt) writes nothing and reads FrameNum with
    // Int(0) as the argument; with 5 it writes 5, then reads with 5.
    Variant given = Variant::Int(value.value_or(0));
    if (value)
        Write(object, name, given);
    return AsInt(Read(object, name, {&given}));
}

bool BoolProperty(IUnknown* object, const wchar_t* name, std::optional<bool> value)
{
    Variant given = Variant::Bool(value.value_or(false));
    if (value)
        Write(object, name, given);
    return AsBool(Read(object, name, {&given}));
}

}  // namespace

std::string FlashPlayer::Movie(std::optional<std::string> value)
{
    // The one property read without an argument.
    if (value)
        Write(AutomationObject(), L"Movie", Variant::Text(*value));
    // The result comes from a fresh read, not from value, so after a write it shows what the
    // control kept.
    return AsText(Read(AutomationObject(), L"Movie"));
}

void FlashPlayer::SetZoomRect(int left, int top, int right, int bottom)
{
    // Passed in the order left, top, right, bottom; the list holds pointers to these locals, so
    // they must outlive the Call, which they do since Call returns before they go out of scope.
    Variant a = Variant::Int(left), b = Variant::Int(top), c = Variant::Int(right), d = Variant::Int(bottom);
    Call(AutomationObject(), L"SetZoomRect", {&a, &b, &c, &d});
}

void FlashPlayer::Zoom(int factor)
{
    Variant a = Variant::Int(factor);
    Call(AutomationObject(), L"Zoom", {&a});
}

void FlashPlayer::Pan(int x, int y, int mode)
{
    Variant a = Variant::Int(x), b = Variant::Int(y), c = Variant::Int(mode);
    // mode is passed through unchanged; its meaning is left to the control.
    Call(AutomationObject(), L"Pan", {&a, &b, &c});
}

// The Call result is discarded here and in the other plain commands below, so a missing member or
// failed call goes unnoticed.
void FlashPlayer::Play()
{
    Call(AutomationObject(), L"Play");
}
void FlashPlayer::Stop()
{
    Call(AutomationObject(), L"Stop");
}
void FlashPlayer::Back()
{
    Call(AutomationObject(), L"Back");
}
void FlashPlayer::Forward()
{
    Call(AutomationObject(), L"Forward");
}
void FlashPlayer::Rewind()
{
    Call(AutomationObject(), L"Rewind");
}
void FlashPlayer::StopPlay()
{
    Call(AutomationObject(), L"StopPlay");
}

void FlashPlayer::GotoFrame(int frame)
{
    Variant a = Variant::Int(frame);
    Call(AutomationObject(), L"GotoFrame", {&a});
}

// Read as a property, while IsPlaying, PercentLoaded and FlashVersion below are invoked as
// methods; the two paths reach the control through different automation calls.
int FlashPlayer::CurrentFrame()
{
    return AsInt(Read(AutomationObject(), L"CurrentFrame"));
}
bool FlashPlayer::IsPlaying()
{
    // The method's result goes through AsBool, so any nonzero answer is true.
    return AsBool(Call(AutomationObject(), L"IsPlaying"));
}
int FlashPlayer::PercentLoaded()
{
    return AsInt(Call(AutomationObject(), L"PercentLoaded"));
}
bool FlashPlayer::FrameLoaded(int)
{
    return AsBool(Call(AutomationObject(), L"FrameLoaded"));
}
int FlashPlayer::FlashVersion()
{
    return AsInt(Call(AutomationObject(), L"FlashVersion"));
}

void FlashPlayer::LoadMovie(int layer, const std::string& url)
{
    Variant a = Variant::Int(layer), b = Variant::Text(url);
    // Layer goes first as an int, then the URL as text.
    Call(AutomationObject(), L"LoadMovie", {&a, &b});
}

void FlashPlayer::SetVariable(const std::string& name, const std::string& value)
{
    Variant a = Variant::Text(name), b = Variant::Text(value);
    Call(AutomationObject(), L"SetVariable", {&a, &b});
}

std::string FlashPlayer::GetVariable(const std::string& name)
{
    Variant a = Variant::Text(name);
    // A failed call gives a default Variant, whose text conversion is what callers get back.
    return AsText(Call(AutomationObject(), L"GetVariable", {&a}));
}

void FlashPlayer::TGotoFrame(const std::string& target, int frame)
{
    Variant a = Variant::Text(target), b = Variant::Int(frame);
    Call(AutomationObject(), L"TGotoFrame", {&a, &b});
}

void FlashPlayer::TGotoLabel(const std::string& target, const std::string& label)
{
    Variant a = Variant::Text(target), b = Variant::Text(label);
    Call(AutomationObject(), L"TGotoLabel", {&a, &b});
}

// Calls the same member as TCurrentFrameText; only the conversion of its answer differs (int here,
// text there).
int FlashPlayer::TCurrentFrame(const std::string& target)
{
    Variant a = Variant::Text(target);
    return AsInt(Call(AutomationObject(), L"TCurrentFrame", {&a}));
}

std::string FlashPlayer::TCurrentFrameText(const std::string& target)
{
    Variant a = Variant::Text(target);
    return AsText(Call(AutomationObject(), L"TCurrentFrame", {&a}));
}

void FlashPlayer::TPlay(const std::string& target)
{
    Variant a = Variant::Text(target);
    Call(AutomationObject(), L"TPlay", {&a});
}

void FlashPlayer::TStopPlay(const std::string& target)
{
    Variant a = Variant::Text(target);
    Call(AutomationObject(), L"TStopPlay", {&a});
}

void FlashPlayer::TSetProperty(const std::string& target, int property, const std::string& value)
{
    Variant a = Variant::Text(target), b = Variant::Int(property), c = Variant::Text(value);
    // The value is sent as text; TSetPropertyNum sends the same kind of request with a Real
    // instead.
    Call(AutomationObject(), L"TSetProperty", {&a, &b, &c});
}

std::string FlashPlayer::TGetProperty(const std::string& target, int property)
{
    Variant a = Variant::Text(target), b = Variant::Int(property);
    return AsText(Call(AutomationObject(), L"TGetProperty", {&a, &b}));
}

void FlashPlayer::TCallFrame(const std::string& target, int frame)
{
    Variant a = Variant::Text(target), b = Variant::Int(frame);
    Call(AutomationObject(), L"TCallFrame", {&a, &b});
}

void FlashPlayer::TCallLabel(const std::string& target, const std::string& label)
{
    Variant a = Variant::Text(target), b = Variant::Text(label);
    Call(AutomationObject(), L"TCallLabel", {&a, &b});
}

void FlashPlayer::TSetPropertyNum(const std::string& target, int property, double value)
{
    Variant a = Variant::Text(target), b = Variant::Int(property), c = Variant::Real(value);
    Call(AutomationObject(), L"TSetPropertyNum", {&a, &b, &c});
}

double FlashPlayer::TGetPropertyNum(const std::string& target, int property)
{
    Variant a = Variant::Text(target), b = Variant::Int(property);
    // Same arguments as TGetPropertyAsNumber below; each names its own member and both convert the
    // answer with AsReal.
    return AsReal(Call(AutomationObject(), L"TGetPropertyNum", {&a, &b}));
}

double FlashPlayer::TGetPropertyAsNumber(const std::string& target, int property)
{
    Variant a = Variant::Text(target), b = Variant::Int(property);
    return AsReal(Call(AutomationObject(), L"TGetPropertyAsNumber", {&a, &b}));
}

ComPtr<IDispatch> FlashPlayer::GetInlineData()
{
    // The method's answer is turned into an IDispatch pointer; after a failed call the default
    // Variant is what gets converted.
    return automation::VariantToObject(Call(AutomationObject(), L"GetInlineData").Get());
}

void FlashPlayer::EnforceLocalSecurity()
{
    Call(AutomationObject(), L"EnforceLocalSecurity");
}

std::string FlashPlayer::CallFunction(const std::string& request)
{
    Variant a = Variant::Text(request);
    // The request text is passed whole and the answer returned as text, with no parsing here.
    return AsText(Call(AutomationObject(), L"CallFunction", {&a}));
}

void FlashPlayer::SetReturnValue(const std::string& value)
{
    Variant a = Variant::Text(value);
    Call(AutomationObject(), L"SetReturnValue", {&a});
}

void FlashPlayer::SetInlineData(IDispatch* data)
{
    // data is wrapped as an object Variant for the call.
    Variant a = Variant::Object(data);
    Call(AutomationObject(), L"SetInlineData", {&a});
}

int FlashPlayer::ProfilePort(std::optional<int> v)
{
    // Each property wrapper below reads only when v is empty, or writes v and then reads back,
    // through the helpers above.
    return IntProperty(AutomationObject(), L"ProfilePort", v);
}
std::string FlashPlayer::AllowFullScreen(std::optional<std::string> v)
{
    return TextProperty(AutomationObject(), L"AllowFullScreen", v);
}
std::string FlashPlayer::AllowNetworking(std::optional<std::string> v)
{
    return TextProperty(AutomationObject(), L"AllowNetworking", v);
}
std::string FlashPlayer::ProfileAddress(std::optional<std::string> v)
{
    return TextProperty(AutomationObject(), L"ProfileAddress", v);
}
bool FlashPlayer::Profile(std::optional<bool> v)
{
    return BoolProperty(AutomationObject(), L"Profile", v);
}
bool FlashPlayer::SeamlessTabbing(std::optional<bool> v)
{
    return BoolProperty(AutomationObject(), L"SeamlessTabbing", v);
}
std::string FlashPlayer::MovieData(std::optional<std::string> v)
{
    return TextProperty(AutomationObject(), L"MovieData", v);
}
std::string FlashPlayer::AllowScriptAccess(std::optional<std::string> v)
{
    return TextProperty(AutomationObject(), L"AllowScriptAccess", v);
}
std::string FlashPlayer::FlashVars(std::optional<std::string> v)
{
    return TextProperty(AutomationObject(), L"FlashVars", v);
}
// Reaches the same L"FlashVars" member as FlashVars, so both read and write one property.
std::string FlashPlayer::FlashVars2(std::optional<std::string> v)
{
    return TextProperty(AutomationObject(), L"FlashVars", v);
}
// Quality2 is a separate member taking text, while Quality below takes an int.
std::string FlashPlayer::Quality2(std::optional<std::string> v)
{
    return TextProperty(AutomationObject(), L"Quality2", v);
}
// Text form; BackgroundColor below reaches a different member and converts to int.
std::string FlashPlayer::BGColor(std::optional<std::string> v)
{
    return TextProperty(AutomationObject(), L"BGColor", v);
}
bool FlashPlayer::EmbedMovie(std::optional<bool> v)
{
    return BoolProperty(AutomationObject(), L"EmbedMovie", v);
}
bool FlashPlayer::DeviceFont(std::optional<bool> v)
{
    return BoolProperty(AutomationObject(), L"DeviceFont", v);
}
std::string FlashPlayer::Scale(std::optional<std::string> v)
{
    return TextProperty(AutomationObject(), L"Scale", v);
}
std::string FlashPlayer::Base(std::optional<std::string> v)
{
    return TextProperty(AutomationObject(), L"Base", v);
}
bool FlashPlayer::Menu(std::optional<bool> v)
{
    return BoolProperty(AutomationObject(), L"Menu", v);
}
std::string FlashPlayer::SAlign(std::optional<std::string> v)
{
    return TextProperty(AutomationObject(), L"SAlign", v);
}
std::string FlashPlayer::WMode(std::optional<std::string> v)
{
    return TextProperty(AutomationObject(), L"WMode", v);
}
int FlashPlayer::FrameNum(std::optional<int> v)
{
    return IntProperty(AutomationObject(), L"FrameNum", v);
}
bool FlashPlayer::Loop(std::optional<bool> v)
{
    return BoolProperty(AutomationObject(), L"Loop", v);
}
int FlashPlayer::BackgroundColor(std::optional<int> v)
{
    return IntProperty(AutomationObject(), L"BackgroundColor", v);
}
int FlashPlayer::AlignMode(std::optional<int> v)
{
    return IntProperty(AutomationObject(), L"AlignMode", v);
}
int FlashPlayer::ScaleMode(std::optional<int> v)
{
    return IntProperty(AutomationObject(), L"ScaleMode", v);
}
int FlashPlayer::Quality(std::optional<int> v)
{
    return IntProperty(AutomationObject(), L"Quality", v);
}
// A read/write property, separate from the IsPlaying method, which is called rather than read.
bool FlashPlayer::Playing(std::optional<bool> v)
{
    return BoolProperty(AutomationObject(), L"Playing", v);
}
int FlashPlayer::TotalFrames()
{
    // Read without an argument and never written, like the read in Movie.
    return AsInt(Read(AutomationObject(), L"TotalFrames"));
}
int FlashPlayer::ReadyState()
{
    return AsInt(Read(AutomationObject(), L"ReadyState"));
}

}  // namespace jv
