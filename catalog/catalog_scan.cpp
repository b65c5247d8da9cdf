#include "catalog/catalog_scan.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "text/ascii.h"

namespace {

unsigned char Byte(char c)
{
    return static_cast<unsigned char>(c);
}

std::size_t Step(char c)
{
    return Byte(c) < 0x80 ? 1 : 2;
}

// The markers' trie with Aho-Corasick links. A node where markers end is live until they are
// found; the walk along the output links passes over the found ones (skip links, shortened as they
// are followed), so each position costs only the live markers that end there.
class Trie {
public:
    Trie() : nodes_(1) { }

    void Add(std::string_view folded, std::size_t marker)
    {
        int node = 0;
        for (const char c : folded) {
            const auto key = Key(node, Byte(c));
            auto found = edges_.find(key);
            if (found == edges_.end()) {
                found = edges_.emplace(key, int(nodes_.size())).first;
                nodes_.push_back({});
                nodes_.back().depth = nodes_[std::size_t(node)].depth + 1;
            }
            node = found->second;
        }
        nodes_[std::size_t(node)].markers.push_back(marker);
    }

    // The failure and output links, breadth first.
    void Link()
    {
        std::vector<int> order{0};
        std::vector<std::vector<std::pair<unsigned char, int>>> children(nodes_.size());
        for (const auto& [key, child] : edges_)
            children[std::size_t(key >> 8)].push_back({static_cast<unsigned char>(key & 0xFF), child});
        for (std::size_t i = 0; i < order.size(); ++i) {
            const int node = order[i];
            for (const auto& [c, child] : children[std::size_t(node)]) {
                int fail = 0;
                if (node != 0) {
                    int f = nodes_[std::size_t(node)].fail;
                    for (;;) {
                        const auto edge = edges_.find(Key(f, c));
                        if (edge != edges_.end()) {
                            fail = edge->second;
                            break;
                        }
                        if (f == 0)
                            break;
                        f = nodes_[std::size_t(f)].fail;
                    }
                }
                Node& n = nodes_[std::size_t(child)];
                n.fail = fail;
                const Node& f = nodes_[std::size_t(fail)];
                n.output = !f.markers.empty() ? fail : f.output;
                n.skip = n.markers.empty() ? -1 : child;
                order.push_back(child);
            }
        }
    }

    int Next(int state, unsigned char c) const
    {
        for (;;) {
            const auto edge = edges_.find(Key(state, c));
            if (edge != edges_.end())
                return edge->second;
            if (state == 0)
                return 0;
            state = nodes_[std::size_t(state)].fail;
        }
    }

    // The live marker nodes ending at a state, the longest first.
    int FirstLive(int state) { return Live(nodes_[std::size_t(state)].markers.empty() ? Output(state) : state); }
    int NextLive(int node) { return Live(Output(node)); }

    std::size_t Depth(int node) const { return nodes_[std::size_t(node)].depth; }
    const std::vector<std::size_t>& Markers(int node) const { return nodes_[std::size_t(node)].markers; }
    void Finish(int node) { nodes_[std::size_t(node)].skip = Output(node); }

private:
    struct Node {
        std::size_t depth = 0;
        int fail = 0;
        int output = -1;  // the longest proper suffix where markers end, or -1
        int skip = -1;    // itself while live; once found, towards the next live one
        std::vector<std::size_t> markers;
    };

    static std::uint64_t Key(int node, unsigned char c) { return (std::uint64_t(unsigned(node)) << 8) | c; }
    int Output(int node) const { return nodes_[std::size_t(node)].output; }

    // The first live node from `node` along the output links.
    int Live(int node)
    {
        int live = node;
        while (live >= 0 && nodes_[std::size_t(live)].skip != live)
            live = nodes_[std::size_t(live)].skip;
        // Shorten the way for the next walk.
        while (node >= 0 && node != live) {
            const int next = nodes_[std::size_t(node)].skip;
            nodes_[std::size_t(node)].skip = live;
            node = next;
        }
        return live;
    }

    std::vector<Node> nodes_;
    std::unordered_map<std::uint64_t, int> edges_;
};

}  // namespace

CatalogScan::CatalogScan(std::string_view text, std::string_view ends)
    : text_(text), folded_(text), ends_(ends), endPoints_(ends.size())
{
    std::transform(folded_.begin(), folded_.end(), folded_.begin(), jv::AsciiLower);
    for (std::size_t i = 0; i < text_.size(); i += Step(text_[i])) {
        const std::size_t end = ends_.find(text_[i]);
        if (end != std::string::npos)
            endPoints_[end].push_back(i);
    }
}

std::vector<std::size_t> CatalogScan::FirstOccurrences(const std::vector<std::string>& markers,
                                                       const std::function<bool(std::size_t)>& accept) const
{
    // One pass of an Aho-Corasick automaton over the folded text: the time is the text's length,
    // the markers' bytes and the occurrences looked at, however many lengths the markers have.
    std::vector<std::size_t> first(markers.size(), kNone);
    Trie trie;
    for (std::size_t m = 0; m < markers.size(); ++m) {
        if (markers[m].empty())
            continue;
        std::string folded = markers[m];
        std::transform(folded.begin(), folded.end(), folded.begin(), jv::AsciiLower);
        trie.Add(folded, m);
    }
    trie.Link();
    // Where the scan from the first byte steps: a match counts only from there.
    const std::size_t size = folded_.size();
    std::vector<bool> steps(size, false);
    for (std::size_t at = 0; at < size; at += Step(text_[at]))
        steps[at] = true;
    int state = 0;
    for (std::size_t i = 0; i < size; ++i) {
        state = trie.Next(state, Byte(folded_[i]));
        for (int t = trie.FirstLive(state); t >= 0; t = trie.NextLive(t)) {
            const std::size_t at = i + 1 - trie.Depth(t);
            if (!steps[at] || (accept && !accept(at)))
                continue;
            for (const std::size_t m : trie.Markers(t))
                first[m] = at;
            trie.Finish(t);  // later occurrences are not wanted
        }
    }
    return first;
}

std::size_t CatalogScan::Next(std::size_t from, char end) const
{
    // Step like the scan from `from` until it lands on a byte below 0x80. The byte after that one
    // is a point of the scan from the first byte too, so from there on both step alike.
    std::size_t at = from;
    while (at < text_.size() && Byte(text_[at]) >= 0x80)
        at += 2;
    if (at >= text_.size())
        return kNone;
    if (text_[at] == end)
        return at;
    const std::vector<std::size_t>& points = endPoints_[ends_.find(end)];
    const auto next = std::lower_bound(points.begin(), points.end(), at + 1);
    return next == points.end() ? kNone : *next;
}

std::string_view CatalogScan::Between(std::size_t at, std::size_t markerSize, char end) const
{
    if (at == kNone)
        return {};
    const std::size_t start = at + markerSize;
    if (start >= text_.size())
        return {};
    const std::size_t stop = Next(start, end);
    return stop == kNone ? std::string_view() : text_.substr(start, stop - start);
}
