#include "pattern/regex_object.h"

#include <atomic>
#include <climits>

#include "pattern/builtin_regex.h"
#include "text/code_page.h"
#include "text/text.h"

namespace automation = jv::automation;
using automation::Variant;
using jv::ComPtr;

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 strings on both sides");

// Read by every Run, on whichever thread makes the index of a catalog.
std::atomic<const wchar_t*> componentProgId{L"VBScript.RegExp"};

// A UTF-16 text as the engine reads it.
std::u16string_view Units(std::wstring_view text)
{
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

}  // namespace

namespace jv::pattern {

void SetRegexComponentProgId(const wchar_t* progId)
{
    componentProgId = progId;
}

const wchar_t* RegexComponentProgId()
{
    return componentProgId;
}

}  // namespace jv::pattern

// What the component would hold after a Run: the pattern and options it was given, the pattern
// compiled (null when the component would refuse it), and the matches "Execute" would return (none
// when it would fail) over the subject they point into. Texts are the UTF-16 strings the component
// would have been given.
struct RegexObject::BuiltIn {
    std::wstring pattern;
    jv::regex::Options options;
    std::shared_ptr<const jv::regex::Pattern> compiled;
    std::wstring subject;
    std::optional<jv::regex::MatchList> matches;

    std::string Text(jv::regex::Span span) const
    {
        if (!span.Matched())
            return {};
        return jv::Narrow(std::wstring_view(subject).substr(static_cast<std::size_t>(span.start),
                                                            static_cast<std::size_t>(span.Length())));
    }
};

RegexObject::RegexObject() = default;

RegexObject::~RegexObject()
{
    component_.Reset();
    matches_.Reset();
    builtIn_.reset();
    subject_.clear();
    subject_.shrink_to_fit();
    // comUse_ ends the thread's COM use after this body.
}

void RegexObject::CopyFrom(const RegexObject& other)
{
    if (this == &other)
        return;
    component_ = ComPtr<IDispatch>::Share(other.component_.Get());
    matches_ = ComPtr<IDispatch>::Share(other.matches_.Get());
    subject_ = other.subject_;
    members_ = other.members_;
    builtIn_ = other.builtIn_;
}

bool RegexObject::Run(std::string_view pattern, std::string_view subject, std::optional<bool> caseSensitive,
                      std::optional<bool> multiLine, std::optional<bool> global)
{
    const bool ignoreCase = !caseSensitive.value_or(false);
    const bool multi = multiLine.value_or(true);
    const bool all = global.value_or(true);

    component_.Reset();
    members_ = Members{};
    builtIn_.reset();
    component_ = automation::CreateObject(componentProgId);
    if (!component_) {
        matches_.Reset();
        auto run = std::make_shared<BuiltIn>();
        run->pattern = jv::Widen(pattern);
        run->options = {ignoreCase, multi, all};
        run->compiled = jv::regex::Pattern::Compile(Units(run->pattern), run->options);
        run->subject = jv::Widen(subject);
        if (run->compiled)
            run->matches = run->compiled->Execute(Units(run->subject));
        builtIn_ = std::move(run);
        subject_.assign(subject);
        return builtIn_->matches.has_value();
    }

    // Each write stands alone: the component has no "Singleline", and the writes after that
    // refused one still take effect.
    IDispatch* regex = component_.Get();
    automation::PutProperty(regex, members_.ignoreCase, Variant::Bool(ignoreCase));
    automation::PutProperty(regex, members_.multiline, Variant::Bool(multi));
    automation::PutProperty(regex, members_.singleline, Variant::Bool(true));
    automation::PutProperty(regex, members_.global, Variant::Bool(all));
    automation::PutProperty(regex, members_.pattern, Variant::Text(pattern));

    Variant result;
    const Variant subjectValue = Variant::Text(subject);
    const HRESULT hr = automation::CallMethod(regex, members_.execute, &result, {&subjectValue});
    matches_.Reset();
    if (SUCCEEDED(hr))
        matches_ = automation::VariantToObject(result.Get());

    subject_.assign(subject);
    return static_cast<bool>(matches_);
}

std::string RegexObject::GetPattern() const
{
    if (builtIn_)
        return jv::Narrow(builtIn_->pattern);
    if (!component_)
        return {};
    Variant value;
    if (FAILED(automation::GetProperty(component_.Get(), members_.pattern, &value)))
        return {};
    return automation::VariantToText(value.Get());
}

std::string RegexObject::ReplaceMatches(std::string_view replacement) const
{
    if (builtIn_) {
        if (!builtIn_->compiled)
            return {};
        const std::optional<std::u16string> replaced =
            builtIn_->compiled->Replace(Units(builtIn_->subject), Units(jv::Widen(replacement)));
        if (!replaced)
            return {};
        return jv::Narrow(std::wstring_view(reinterpret_cast<const wchar_t*>(replaced->data()), replaced->size()));
    }
    Variant result;
    const Variant source = Variant::Text(subject_);
    const Variant with = Variant::Text(replacement);
    if (FAILED(automation::CallMethod(component_.Get(), members_.replace, &result, {&source, &with})))
        return {};
    return automation::VariantToText(result.Get());
}

int RegexObject::MatchCount() const
{
    if (builtIn_)
        return builtIn_->matches ? builtIn_->matches->Count() : 0;
    Variant count;
    if (FAILED(automation::GetProperty(matches_.Get(), members_.matchesCount, &count)))
        return 0;
    return automation::VariantToInt(count.Get());
}

ComPtr<IDispatch> RegexObject::Match(int n) const
{
    // n - 1 would overflow; no collection has such an item anyway.
    if (!matches_ || n == INT_MIN)
        return {};
    Variant item;
    const Variant index = Variant::Int(n - 1);
    if (FAILED(automation::GetProperty(matches_.Get(), members_.matchesItem, &item, {&index})))
        return {};
    return automation::VariantToObject(item.Get());
}

ComPtr<IDispatch> RegexObject::SubMatches(IDispatch* match) const
{
    Variant collection;
    if (FAILED(automation::GetProperty(match, members_.subMatches, &collection)))
        return {};
    return automation::VariantToObject(collection.Get());
}

// The component counts FirstIndex in UTF-16 units; the subject is searched in bytes from there.
// Case is ignored exactly when the component reads back IgnoreCase as "0".
int RegexObject::PositionOf(const std::string& found, IDispatch* match) const
{
    Variant first;
    automation::GetProperty(match, members_.firstIndex, &first);
    Variant ignoreCase;
    automation::GetProperty(component_.Get(), members_.ignoreCase, &ignoreCase);
    const bool foldCase = automation::VariantToText(ignoreCase.Get()) == "0";
    return PositionOf(found, automation::VariantToInt(first.Get()), foldCase);
}

int RegexObject::PositionOf(const std::string& found, int firstIndex, bool foldCase) const
{
    return FindText(subject_, found, firstIndex, foldCase) - 1;
}

std::string RegexObject::MatchText(int n, int* position) const
{
    if (builtIn_) {
        // A match that does not exist reads as the empty text at FirstIndex 0, as the component's does.
        const jv::regex::Span match =
            builtIn_->matches && n != INT_MIN ? builtIn_->matches->Group(n - 1, 0) : jv::regex::Span{};
        std::string text = builtIn_->Text(match);
        if (position)
            *position = PositionOf(text, match.Matched() ? match.start : 0, !builtIn_->options.ignoreCase);
        return text;
    }
    const ComPtr<IDispatch> match = Match(n);
    std::string text;
    Variant value;
    if (SUCCEEDED(automation::GetProperty(match.Get(), members_.value, &value)))
        text = automation::VariantToText(value.Get());
    if (position)
        *position = PositionOf(text, match.Get());
    return text;
}

std::string RegexObject::SubMatchText(int n, int k, int* position) const
{
    if (builtIn_) {
        const bool inRange = builtIn_->matches && n != INT_MIN;
        const jv::regex::Span match = inRange ? builtIn_->matches->Group(n - 1, 0) : jv::regex::Span{};
        // Group 0 is the whole match, which the component's SubMatches do not hold.
        const jv::regex::Span group = inRange && k >= 1 ? builtIn_->matches->Group(n - 1, k) : jv::regex::Span{};
        std::string text = builtIn_->Text(group);
        if (position)
            *position = PositionOf(text, match.Matched() ? match.start : 0, !builtIn_->options.ignoreCase);
        return text;
    }
    const ComPtr<IDispatch> match = Match(n);
    const ComPtr<IDispatch> groups = match ? SubMatches(match.Get()) : ComPtr<IDispatch>{};
    std::string text;
    if (groups && k != INT_MIN) {
        Variant value;
        const Variant index = Variant::Int(k - 1);
        if (SUCCEEDED(automation::GetProperty(groups.Get(), members_.subMatchesItem, &value, {&index})))
            text = automation::VariantToText(value.Get());
    }
    if (position)
        *position = PositionOf(text, match.Get());
    return text;
}

int RegexObject::SubMatchCount() const
{
    if (builtIn_)
        return builtIn_->matches && builtIn_->matches->Count() > 0 ? builtIn_->matches->Groups() : 0;
    const ComPtr<IDispatch> match = Match(1);
    const ComPtr<IDispatch> groups = match ? SubMatches(match.Get()) : ComPtr<IDispatch>{};
    Variant count;
    if (FAILED(automation::GetProperty(groups.Get(), members_.subMatchesCount, &count)))
        return 0;
    return automation::VariantToInt(count.Get());
}
