#include "pattern/regex_object.h"

#include <climits>

#include "text/text.h"

namespace automation = jv::automation;
using automation::ComPtr;
using automation::Variant;

RegexObject::RegexObject() = default;

RegexObject::~RegexObject()
{
    component_.Reset();
    matches_.Reset();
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
}

bool RegexObject::Run(std::string_view pattern, std::string_view subject, std::optional<bool> caseSensitive,
                      std::optional<bool> multiLine, std::optional<bool> global)
{
    const bool ignoreCase = !caseSensitive.value_or(false);
    const bool multi = multiLine.value_or(true);
    const bool all = global.value_or(true);

    component_.Reset();
    members_ = Members{};
    component_ = automation::CreateObject(L"VBScript.RegExp");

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

void RegexObject::Reserved()
{ }

std::string RegexObject::GetPattern() const
{
    if (!component_)
        return {};
    Variant value;
    if (FAILED(automation::GetProperty(component_.Get(), members_.pattern, &value)))
        return {};
    return automation::VariantToText(value.Get());
}

std::string RegexObject::ReplaceMatches(std::string_view replacement) const
{
    Variant result;
    const Variant source = Variant::Text(subject_);
    const Variant with = Variant::Text(replacement);
    if (FAILED(automation::CallMethod(component_.Get(), members_.replace, &result, {&source, &with})))
        return {};
    return automation::VariantToText(result.Get());
}

int RegexObject::MatchCount() const
{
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
    return FindText(subject_, found, automation::VariantToInt(first.Get()), foldCase) - 1;
}

std::string RegexObject::MatchText(int n, int* position) const
{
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
    const ComPtr<IDispatch> match = Match(1);
    const ComPtr<IDispatch> groups = match ? SubMatches(match.Get()) : ComPtr<IDispatch>{};
    Variant count;
    if (FAILED(automation::GetProperty(groups.Get(), members_.subMatchesCount, &count)))
        return 0;
    return automation::VariantToInt(count.Get());
}
