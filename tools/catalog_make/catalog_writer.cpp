// The document: a head, the index, one section per category, the two special lists and the
// play-address records. The readers find every region by the first occurrence of its marker, so
// each record must come before any other text that holds its key "_" code "_": records go last,
// unless such a text comes earlier, in which case they go right after the index or, for keys in
// the index, right before it. Then the document is read back with the program's own readers.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <unordered_map>

#include "catalog/catalog_reader.h"
#include "catalog/catalog_scan.h"
#include "text/ascii.h"
#include "text/text_scan.h"
#include "tools/catalog_make/catalog_model.h"

namespace catalogmake {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// Ends each section's line; "<br>" is also the marker of a category named "br", whose section
// therefore comes first.
constexpr std::string_view kSectionEnd = "<br>";

// Where records stand.
enum Block { kBeforeIndex, kAfterIndex, kAtEnd };

// A stretch of the document that came from one cell of the spreadsheet.
struct Span {
    std::size_t begin, end;
    const Cell* cell;
};

class Text {
public:
    void Add(std::string_view text) { text_ += text; }
    void Add(const Cell& cell)
    {
        spans_.push_back({text_.size(), text_.size() + cell.text.size(), &cell});
        text_ += cell.text;
    }
    const std::string& str() const { return text_; }
    // The first cell behind the bytes [at, at + size), or null. The spans follow one another
    // without overlapping, so their ends ascend too: the first span ending after `at` is the only
    // candidate.
    const Cell* CellAt(std::size_t at, std::size_t size) const
    {
        const auto span = std::upper_bound(spans_.begin(), spans_.end(), at,
                                           [](std::size_t offset, const Span& s) { return offset < s.end; });
        return span != spans_.end() && span->begin < at + size ? span->cell : nullptr;
    }

private:
    std::string text_;
    std::vector<Span> spans_;
};

std::string Head(std::int64_t time)
{
    using namespace std::chrono;
    const sys_seconds at{seconds{time}};
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss clock{at - day};
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02u %02d:%02d:%02d UTC", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), int(clock.hours().count()), int(clock.minutes().count()),
                  int(clock.seconds().count()));
    return std::string("Jorvane 教程目录 - made by catalog_make from a spreadsheet on ") + stamp +
           "; change the spreadsheet, not this file\r\n";
}

class Writer {
public:
    Writer(const Model& model, Messages& messages) : model_(model), messages_(messages)
    {
        for (std::size_t i = 0; i < model.tutorials.size(); ++i) {
            const std::string& code = model.tutorials[i].code.text;
            byFolded_.emplace(jv::AsciiLowered(code), int(i));
            longestCode_ = std::max(longestCode_, code.size());
        }
    }

    std::string Run(std::int64_t time)
    {
        WriteIndex();
        WriteSections();
        const std::size_t n = model_.tutorials.size();
        block_.assign(n, kAtEnd);
        movedBy_.assign(n, nullptr);
        for (const KeyHit& hit : FindKeys(index_.str()))
            MoveBefore(hit.tutorial, kBeforeIndex, index_.CellAt(hit.at, hit.size));
        for (const KeyHit& hit : FindKeys(sections_.str()))
            MoveBefore(hit.tutorial, kAfterIndex, sections_.CellAt(hit.at, hit.size));
        WriteRecords();
        const bool settled = SettleBlocks();
        const std::vector<int> order = OrderRecords();
        if (!settled || order.size() != n)
            return {};

        std::string blocks[3];
        for (const int t : order)
            blocks[block_[std::size_t(t)]] += records_[std::size_t(t)];
        std::string document = Head(time);
        document += blocks[kBeforeIndex];
        document += index_.str();
        document += blocks[kAfterIndex];
        document += sections_.str();
        document += blocks[kAtEnd];
        return document;
    }

private:
    struct KeyHit {
        std::size_t at, size;
        int tutorial;
    };

    void WriteIndex()
    {
        const std::string_view groupMark(&kGroupMark, 1);
        index_.Add(kIndexOpen);
        for (const Group& group : model_.groups) {
            index_.Add(groupMark);
            index_.Add(group.name);
            index_.Add(groupMark);
            index_.Add(kIndexSeparator);
            for (const int c : group.categories) {
                index_.Add(model_.categories[std::size_t(c)].name);
                index_.Add(kIndexSeparator);
            }
        }
        index_.Add(groupMark);
        index_.Add(kIndexClose);
        index_.Add(kLineEnd);
    }

    void WriteEntry(Text& out, const Tutorial& t)
    {
        const char mark = t.official ? kOfficialMark : kContributedMark;
        out.Add(kEntryOpen);
        out.Add(t.code);
        out.Add(kCodeClose);
        out.Add(t.name);
        out.Add(std::string_view(&mark, 1));
    }

    void WriteSections()
    {
        std::vector<const Category*> order;
        for (const Group& group : model_.groups) {
            for (const int c : group.categories) {
                const Category& category = model_.categories[std::size_t(c)];
                if (category.kind != CategoryKind::Ordinary || category.entries.empty())
                    continue;
                if (jv::AsciiLowered(category.name.text) == "br")
                    order.insert(order.begin(), &category);
                else
                    order.push_back(&category);
            }
        }
        for (const Category* category : order) {
            sections_.Add(kSectionOpen);
            sections_.Add(category->name);
            sections_.Add(kSectionNameClose);
            for (const int t : category->entries)
                WriteEntry(sections_, model_.tutorials[std::size_t(t)]);
            sections_.Add(kSectionEnd);
            sections_.Add(kLineEnd);
        }
        // Both lists are always written, so that nothing later can be read as one.
        for (const auto& [kind, marker] : {std::pair{CategoryKind::Latest, kLatestMarker},
                                           std::pair{CategoryKind::Recommended, kRecommendedMarker}}) {
            sections_.Add(marker);
            for (const Category& category : model_.categories) {
                if (category.kind == kind) {
                    for (const int t : category.entries)
                        WriteEntry(sections_, model_.tutorials[std::size_t(t)]);
                }
            }
            sections_.Add(marker);
            sections_.Add(kLineEnd);
        }
    }

    void WriteRecords()
    {
        records_.reserve(model_.tutorials.size());
        for (const Tutorial& t : model_.tutorials) {
            records_.push_back(PlayAddressKey(t.code.text) + t.address.text + std::string(kRecordClose) +
                               std::string(kLineEnd));
        }
        // A record that holds another code's key must come after that code's record.
        after_.assign(model_.tutorials.size(), {});
        for (std::size_t t = 0; t < records_.size(); ++t) {
            for (const KeyHit& hit : FindKeys(records_[t])) {
                if (hit.tutorial != int(t))
                    after_[t].push_back(hit.tutorial);
            }
        }
    }

    // Every place where a scan from the text's first byte finds some code's key. A code holds no
    // "_", so a key runs from an underscore to the next one.
    std::vector<KeyHit> FindKeys(std::string_view text) const
    {
        std::vector<KeyHit> hits;
        for (std::size_t at = 0; at < text.size(); at += static_cast<unsigned char>(text[at]) < 0x80 ? 1 : 2) {
            if (text[at] != '_')
                continue;
            const std::size_t next = text.find('_', at + 1);
            if (next == std::string_view::npos)
                break;
            if (next - at - 1 > longestCode_ || next == at + 1)
                continue;
            const auto found = byFolded_.find(jv::AsciiLowered(text.substr(at + 1, next - at - 1)));
            if (found != byFolded_.end())
                hits.push_back({at, next - at + 1, found->second});
        }
        return hits;
    }

    void MoveBefore(int tutorial, Block block, const Cell* cell)
    {
        if (block_[std::size_t(tutorial)] <= block)
            return;
        block_[std::size_t(tutorial)] = block;
        movedBy_[std::size_t(tutorial)] = cell;
    }

    // Records that must precede a moved record move with it; a record before the index must not
    // hold "[", which would start the index early.
    bool SettleBlocks()
    {
        for (bool changed = true; changed;) {
            changed = false;
            for (std::size_t t = 0; t < records_.size(); ++t) {
                for (const int d : after_[t]) {
                    if (block_[std::size_t(d)] > block_[t]) {
                        MoveBefore(d, block_[t], &model_.tutorials[t].address);
                        changed = true;
                    }
                }
            }
        }
        for (std::size_t t = 0; t < records_.size(); ++t) {
            if (block_[t] != kBeforeIndex || textscan::FindAt(records_[t], kIndexOpen, 0, false) == textscan::kNone)
                continue;
            const Tutorial& tutorial = model_.tutorials[t];
            const Cell& where = movedBy_[t] ? *movedBy_[t] : tutorial.code;
            messages_.Refuse(where, std::string("the ") + kColumnNames[where.field][0] + " holds " +
                                        Show(PlayAddressKey(tutorial.code.text)) +
                                        ", the key of the play-address record of the code on line " +
                                        std::to_string(tutorial.code.line) +
                                        ", and the program looks a code up at its key's first place; that record "
                                        "cannot come first: it would stand before the index, and its code or "
                                        "address holds \"[\", which would start the index early");
        }
        return !messages_.Refused();
    }

    // The records in an order that puts each before every other record holding its key: by
    // block, then in the rows' order where nothing else decides. Empty (refused) on a cycle.
    std::vector<int> OrderRecords()
    {
        const std::size_t n = records_.size();
        std::vector<std::vector<int>> successors(n);
        std::vector<int> pending(n, 0);
        for (std::size_t t = 0; t < n; ++t) {
            for (const int d : after_[t]) {
                successors[std::size_t(d)].push_back(int(t));
                ++pending[t];
            }
        }
        std::set<std::pair<int, int>> ready;  // (block, row order)
        for (std::size_t t = 0; t < n; ++t) {
            if (pending[t] == 0)
                ready.insert({block_[t], int(t)});
        }
        std::vector<int> order;
        order.reserve(n);
        while (!ready.empty()) {
            const int t = ready.begin()->second;
            ready.erase(ready.begin());
            order.push_back(t);
            for (const int s : successors[std::size_t(t)]) {
                if (--pending[std::size_t(s)] == 0)
                    ready.insert({block_[std::size_t(s)], s});
            }
        }
        if (order.size() == n)
            return order;
        // Some records wait on one another: walk back from one of them until a record repeats.
        int t = 0;
        while (pending[std::size_t(t)] == 0)
            ++t;
        std::vector<int> path;
        std::vector<int> seenAt(n, -1);
        while (seenAt[std::size_t(t)] < 0) {
            seenAt[std::size_t(t)] = int(path.size());
            path.push_back(t);
            for (const int d : after_[std::size_t(t)]) {
                if (pending[std::size_t(d)] > 0) {
                    t = d;
                    break;
                }
            }
        }
        std::string codes;
        for (std::size_t i = std::size_t(seenAt[std::size_t(t)]); i < path.size(); ++i)
            codes += (codes.empty() ? "" : ", ") + Show(model_.tutorials[std::size_t(path[i])].code.text);
        messages_.Refuse(model_.tutorials[std::size_t(t)].address,
                         "the addresses of the codes " + codes +
                             " hold one another's keys (\"_\" code \"_\"), and the program looks a code up at its "
                             "key's first place: no order of their records puts each one first");
        return {};
    }

    const Model& model_;
    Messages& messages_;
    std::unordered_map<std::string, int> byFolded_;
    std::size_t longestCode_ = 0;
    Text index_, sections_;
    std::vector<std::string> records_;
    std::vector<std::vector<int>> after_;  // per record: the records it must follow
    std::vector<Block> block_;
    std::vector<const Cell*> movedBy_;  // the cell whose text made a record move
};

}  // namespace

std::string WriteDocument(const Model& model, std::int64_t time, Messages& messages)
{
    return Writer(model, messages).Run(time);
}

}  // namespace catalogmake
