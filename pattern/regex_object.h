// A regular expression run by the system's scripting component "VBScript.RegExp", reached by
// member name through automation. One pattern, three options, one subject; the matches of the
// last run are kept and handed out with 1-based numbering. Nothing here reports an error: a
// failed automation call gives false, 0 or the empty text.
//
// Where the component cannot be made (it is an optional part of newer systems, and may be
// missing), each Run hands the same work to the program's own engine for the component's dialect
// (pattern/builtin_regex.h), over the same UTF-16 text, and every operation answers from there as
// the component would.
//
// An instance belongs to the thread that created it: it initialises COM for that thread when it is
// made and ends that use when it is destroyed, after releasing every object it holds.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "automation/dispatch.h"
#include "win/com_ptr.h"

class RegexObject {
public:
    RegexObject();

    // No subclass, and no caller depends on where an operation sits: none is virtual.
    ~RegexObject();
    // Copies are explicit: this instance takes references to the other's component object and
    // matches and a copy of its subject, and keeps its own COM use. Both must live on one thread.
    void CopyFrom(const RegexObject& other);
    // Creates a fresh component, sets its options and pattern, and runs it over `subject`. True when
    // the run produced a matches collection, even an empty one; false when it did not (for example
    // for an invalid pattern). Defaults: not case-sensitive, multi-line, global.
    bool Run(std::string_view pattern, std::string_view subject, std::optional<bool> caseSensitive = {},
             std::optional<bool> multiLine = {}, std::optional<bool> global = {});
    // The component's current pattern; empty before the first Run.
    std::string GetPattern() const;
    // The last subject with the last run's matches replaced, in the component's syntax ("$1").
    std::string ReplaceMatches(std::string_view replacement) const;
    int MatchCount() const;
    // The n-th match (from 1). When `position` is given it receives a 0-based byte offset: the
    // first occurrence of the match text in the subject from byte FirstIndex on (the component's
    // offset in UTF-16 units, used as a 1-based byte position), or -2 when there is none. That
    // search folds ASCII case only when the component reads IgnoreCase back as "0".
    std::string MatchText(int n, int* position = nullptr) const;
    // Capture group k (from 1) of the n-th match; empty for a group that took no part. `position`
    // as for MatchText, searched from the enclosing match's FirstIndex.
    std::string SubMatchText(int n, int k, int* position = nullptr) const;
    // The number of capture groups, read from the first match; 0 without a match.
    int SubMatchCount() const;

    RegexObject(const RegexObject&) = delete;
    RegexObject& operator=(const RegexObject&) = delete;

private:
    // Identifiers of the members used, looked up by name on first use after each Run.
    struct Members {
        jv::automation::Member ignoreCase{L"IgnoreCase"};
        jv::automation::Member multiline{L"Multiline"};
        jv::automation::Member singleline{L"Singleline"};
        jv::automation::Member global{L"Global"};
        jv::automation::Member pattern{L"Pattern"};
        jv::automation::Member execute{L"Execute"};
        jv::automation::Member replace{L"Replace"};
        jv::automation::Member matchesCount{L"Count"};
        jv::automation::Member matchesItem{L"Item"};
        jv::automation::Member value{L"Value"};
        jv::automation::Member firstIndex{L"FirstIndex"};
        jv::automation::Member subMatches{L"SubMatches"};
        jv::automation::Member subMatchesItem{L"Item"};
        jv::automation::Member subMatchesCount{L"Count"};
    };

    // The built-in engine's state for a Run made without the component; defined with Run.
    struct BuiltIn;

    jv::ComPtr<IDispatch> Match(int n) const;
    jv::ComPtr<IDispatch> SubMatches(IDispatch* match) const;
    int PositionOf(const std::string& found, IDispatch* match) const;
    int PositionOf(const std::string& found, int firstIndex, bool foldCase) const;

    // Declared first so that it ends last, after every reference below is released.
    jv::ComUse comUse_;
    jv::ComPtr<IDispatch> component_;
    jv::ComPtr<IDispatch> matches_;
    std::string subject_;
    mutable Members members_;
    // Set instead of the two references above when the last Run could not make the component.
    std::shared_ptr<const BuiltIn> builtIn_;
};

namespace jv::pattern {

// The ProgID each Run makes its component from, "VBScript.RegExp" unless changed. Tests name one
// that no system registers to run the built-in engine where the component is present.
void SetRegexComponentProgId(const wchar_t* progId);
// The ProgID each Run makes its component from.
const wchar_t* RegexComponentProgId();

}  // namespace jv::pattern
