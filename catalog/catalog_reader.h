// Readers of the catalog and version documents: pure functions from the document text (code page
// 936 bytes) to what the program shows. The Windows side replays their results into its tree and
// list controls; the catalog checker prints them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// ---- The document's markers -----------------------------------------------------------------
// What the readers look for and the catalog maker writes, once. The index: "[", then for each group
// "*" name "*" and "|", each of its categories followed by "|", closed by "*]". A category's
// section: "<" name ">" and its entries, up to the next "<". Each special list: its entries between
// two of its markers. An entry: "(" code ")_" name, then "$" (official) or "&" (contributed). A
// play-address record: its key "_" code "_", the address, "\".

inline constexpr std::string_view kIndexOpen = "[";
inline constexpr std::string_view kIndexClose = "]";
inline constexpr std::string_view kIndexSeparator = "|";
inline constexpr char kGroupMark = '*';
inline constexpr std::string_view kSectionOpen = "<";
inline constexpr std::string_view kSectionNameClose = ">";
inline constexpr std::string_view kLatestMarker = "=最新资源=";
inline constexpr std::string_view kRecommendedMarker = "=热门推荐=";
inline constexpr std::string_view kEntryOpen = "(";
inline constexpr std::string_view kCodeClose = ")_";
inline constexpr char kOfficialMark = '$';
inline constexpr char kContributedMark = '&';
inline constexpr std::string_view kRecordClose = "\\";

// The key that starts the play-address record of code.
std::string PlayAddressKey(std::string_view code);

// ---- Category tree -------------------------------------------------------------------------

inline constexpr int kCategoryImage = 0;
inline constexpr int kGroupImage = 1;

struct CategoryNode {
    std::string text;
    int parent = -1;             // index in CategoryTree::nodes, -1 for a top-level node
    int image = kCategoryImage;  // also the selected image
    bool expanded = false;       // an expand step was issued for this node
};

enum class TreeStepKind { AppendTopLevel, AppendChild, Expand };

// One tree-control call, in the order the tree must receive them. Append steps create
// nodes[node] (under nodes[node].parent for AppendChild); Expand expands nodes[node], which may
// have no children at that moment.
struct TreeStep {
    TreeStepKind kind;
    int node;
};

struct CategoryTree {
    std::vector<CategoryNode> nodes;  // in creation order
    std::vector<TreeStep> steps;
};

// The tree built from the document's category index (the text between the first "[" and the
// first "]" after it), starting from an empty tree.
CategoryTree ReadCategoryTree(std::string_view catalog);

// Whether the document has a category index as the tree reads it: a "[" and a "]" after it (the
// index may be empty). What a download or a kept copy must have to count as a catalog.
bool HasCategoryIndex(std::string_view catalog);

// ---- Tutorial list -------------------------------------------------------------------------

inline constexpr std::string_view kLatestNodeName = "最新添加";
inline constexpr std::string_view kRecommendedNodeName = "热门推荐";
inline constexpr std::string_view kOfficialSource = "官方";
inline constexpr std::string_view kContributedSource = "网友";

struct TutorialRow {
    std::string number;  // column 0, decimal
    std::string name;    // column 1
    std::string source;  // column 2: kOfficialSource or kContributedSource
    std::string code;    // column 3, the play-address key
    friend bool operator==(const TutorialRow&, const TutorialRow&) = default;
};

// One row from one entry piece (the text after one "(" up to the next "(" or the section's end).
TutorialRow BuildTutorialRow(int number, std::string_view piece);

// The same row's text cells as views into the piece (the source is one of the two constants), for
// callers that copy them straight to where they go.
struct TutorialCells {
    std::string_view name;
    std::string_view source;
    std::string_view code;
};
TutorialCells ReadTutorialCells(std::string_view piece);

// The section body a tree node's name selects: one of the two special sections for their node
// names, else the text after "<" name ">" up to the next "<". Empty when absent.
std::string_view ReadSection(std::string_view catalog, std::string_view nodeName);

// The entry pieces of one section body: each piece after its first "(", as views into it.
std::vector<std::string_view> EntryPieces(std::string_view section);
// The rows one section body gives: one per entry piece, numbered from 1.
std::vector<TutorialRow> ReadSectionRows(std::string_view section);

// The rows the list shows when the node named nodeName is selected (empty name: no selection).
std::vector<TutorialRow> ReadTutorialRows(std::string_view catalog, std::string_view nodeName);

// ---- Play address and version --------------------------------------------------------------

// The text after the first "_" code "_" up to the next backslash; empty when either is missing.
std::string ReadPlayAddress(std::string_view catalog, std::string_view code);

// The number a version document announces; 0 when it does not start with one.
double ReadVersionNumber(std::string_view document);
