/*
 * Runs the catalog parsers on hand-written documents: the bracketed category index, the tutorial
 * sections and the keyword search over them, the cells of one entry, play addresses and version
 * numbers. Most tests are tables of cases run in a loop under SCOPED_TRACE, so a failure names its
 * case. Several cases put a byte such as 0x5D or 0x5C right after a lead byte, to check that the
 * second byte of a double-byte character is never taken for a delimiter. Expected rows are built
 * with Row, which turns a number into the decimal text that the parsers produce.
 */
#include "catalog/catalog_reader.h"
#include "catalog/search_index.h"
#include "text/text.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A node as the test tables write it: text, parent, image, expanded.
struct Node {
    // The node's text as the tree stores it, compared byte for byte.
    std::string text;
    // Index of the parent node, or -1 for a top-level node.
    int parent;
    // kGroupImage for a group, kCategoryImage for a category.
    int image;
    bool expanded;
    // The defaulted equality and the printer let EXPECT_EQ compare whole node lists and show both
    // sides when they differ.
    friend bool operator==(const Node&, const Node&) = default;
    friend std::ostream& operator<<(std::ostream& os, const Node& n)
    {
        return os << "{\"" << n.text << "\", " << n.parent << ", " << n.image << ", " << n.expanded << "}";
    }
};

// Copies only the four fields the tables check, in tree order, so an expected list can be written
// as plain braces.
std::vector<Node> NodesOf(const CategoryTree& tree)
{
    std::vector<Node> nodes;
    for (const CategoryNode& n : tree.nodes)
        nodes.push_back({n.text, n.parent, n.image, n.expanded});
    return nodes;
}

// Steps written as "+3" (append top level node 3), ">3" (append child node 3), "!3" (expand 3).
std::string StepsOf(const CategoryTree& tree)
{
    std::string out;
    for (const TreeStep& s : tree.steps) {
        // Any kind other than the two append kinds prints as "!", so a further kind would also
        // look like an expand.
        out += s.kind == TreeStepKind::AppendTopLevel ? '+' : s.kind == TreeStepKind::AppendChild ? '>' : '!';
        out += std::to_string(s.node);
        out += ' ';
    }
    return out;
}

// Short names keep the expected-node tables readable.
constexpr int G = kGroupImage;
constexpr int C = kCategoryImage;

// One catalog with the nodes and the step string it must yield; what names the case when it fails.
struct TreeCase {
    const char* what;
    std::string catalog;
    std::vector<Node> nodes;
    std::string steps;
};

TEST(ReadCategoryTree, FollowsTheIndex)
{
    // For "[*A*|b|c|*D*|e|*]", A is appended at top level and b and c go under it. A is expanded
    // when D starts, e goes under D, and the final "*" expands D. Without that "*", D stays
    // collapsed.
    const TreeCase cases[] = {
        {"closed index",
         "head\n[*A*|b|c|*D*|e|*]\n<b>",
         {{"A", -1, G, true}, {"b", 0, C, false}, {"c", 0, C, false}, {"D", -1, G, true}, {"e", 3, C, false}},
         "+0 >1 >2 !0 +3 >4 !3 "},
        {"no terminator leaves the last group collapsed",
         "[*A*|b|c|*D*|e]",
         {{"A", -1, G, true}, {"b", 0, C, false}, {"c", 0, C, false}, {"D", -1, G, false}, {"e", 3, C, false}},
         "+0 >1 >2 !0 +3 >4 "},
        {"categories before the first group hang under the first node",
         "[x|y|*A*|b]",
         {{"x", -1, C, true}, {"y", 0, C, false}, {"A", -1, G, false}, {"b", 2, C, false}},
         "+0 >1 !0 +2 >3 "},
        {"a complete group entry at the end only expands",
         "[*A*|b|*C*]",
         {{"A", -1, G, true}, {"b", 0, C, false}},
         "+0 >1 !0 "},
        {"a group right after a group is expanded without children",
         "[*A*|*B*|c|*]",
         {{"A", -1, G, true}, {"B", -1, G, true}, {"c", 1, C, false}},
         "+0 !0 +1 >2 !1 "},
        {"group names stop at the second asterisk",
         "[*A*tail|*B|c|*]",
         {{"A", -1, G, true}, {"", -1, G, true}, {"c", 1, C, false}},
         "+0 !0 +1 >2 !1 "},
        {"empty entries and verbatim names",
         "[*组 一*||\r\n b |*]",
         {{"组 一", -1, G, true}, {"", 0, C, false}, {"\r\n b ", 0, C, false}},
         "+0 >1 >2 !0 "},
        {"a leading bar makes an empty first node", "[|*A*]", {{"", -1, C, true}}, "+0 !0 "},
        {"a \"[\" before the index is read as the index", "see [note] and [*A*|b|*]", {{"note", -1, C, false}}, "+0 "},
        {"a second byte 0x5D is no closing bracket",
         "[*\xB0\x5D*|b|*]",
         {{"\xB0\x5D", -1, G, true}, {"b", 0, C, false}},
         "+0 >1 !0 "},
        {"lone terminator", "[*]", {}, ""},
        {"empty index", "[]", {}, ""},
        {"no closing bracket", "[*A*|b", {}, ""},
        {"no index", "<b>(1)_x$<", {}, ""},
        {"empty document", "", {}, ""},
    };
    // Nodes and steps are compared separately, so a failure shows which of the two differs.
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CategoryTree tree = ReadCategoryTree(c.catalog);
        EXPECT_EQ(NodesOf(tree), c.nodes);
        EXPECT_EQ(StepsOf(tree), c.steps);
    }
}

// A catalog is a document with an index as the tree reads it: a "[" and then a "]", neither of them
// the second byte of a two-byte character.
TEST(HasCategoryIndex, FindsTheMarkersAsTheTreeDoes)
{
    const struct {
        std::string catalog;
        bool index;
    } cases[] = {
        {"[*A*|b|*]", true},
        {"<html>[]</html>", true},
        {"", false},
        {"<html>维护中</html>", false},
        {"]x[", false},
        {"[a", false},
        {"\x81[a]", false},  // "[" as a second byte: the first "[" the reader sees is none
        {"\x81[x[y\x81]z]", true},
        {"[a\x81]", false},
    };
    // In "\x81[x[y\x81]z]" the first "[" is a second byte, so the index opens at the second "[".
    // The "]" after the second 0x81 is skipped too, which leaves the final "]" to close the index.
    for (const auto& c : cases)
        EXPECT_EQ(HasCategoryIndex(c.catalog), c.index) << c.catalog;
}

// Builds an expected row. The number becomes its decimal text, and the source is copied into an
// owned string.
TutorialRow Row(int number, std::string name, std::string_view source, std::string code)
{
    return {std::to_string(number), std::move(name), std::string(source), std::move(code)};
}

// The source values expected for entries whose mark is "$" and "&" respectively.
const std::string_view kOfficial = kOfficialSource;
const std::string_view kContributed = kContributedSource;

struct RowsCase {
    const char* what;
    std::string catalog;
    std::string node;
    std::vector<TutorialRow> rows;
};

// Cases read the section whose "<name>" matches node. In the first case "(101)_A$" becomes row 1,
// official, named A with code 101, and "(102)_B&" becomes row 2, contributed. When a line break
// follows the "$", as in the second case, the entry reads as contributed and nameless. The last
// sections are read between a pair of "=" markers instead, and one marker alone yields nothing.
TEST(ReadTutorialRows, BuildsRowsFromTheSection)
{
    const RowsCase cases[] = {
        {"official and contributed",
         "<类>(101)_A$(102)_B&<x>",
         "类",
         {Row(1, "A", kOfficial, "101"), Row(2, "B", kContributed, "102")}},
        {"a line break after the mark turns an official entry contributed and nameless",
         "<类>(101)_A$\n(102)_B&<",
         "类",
         {Row(1, "", kContributed, "101"), Row(2, "B", kContributed, "102")}},
        {"text before the first \"(\" is ignored",
         "<c>\r\n(1)_a$(2)_b$(3)_c&<",
         "c",
         {Row(1, "a", kOfficial, "1"), Row(2, "b", kOfficial, "2"), Row(3, "c", kContributed, "3")}},
        {"two adjacent \"(\" make an empty row",
         "<c>((1)_a$<",
         "c",
         {Row(1, "", kContributed, ""), Row(2, "a", kOfficial, "1")}},
        {"a trailing \"(\" makes no row", "<c>(1)_a$(<", "c", {Row(1, "a", kOfficial, "1")}},
        {"a \"(\" in a name splits the entry",
         "<c>(1)_a(b$<",
         "c",
         {Row(1, "", kContributed, "1"), Row(2, "", kOfficial, "")}},
        {"a mark inside a name cuts it",
         "<c>(1)_a$b$(2)_x&y&<",
         "c",
         {Row(1, "a", kOfficial, "1"), Row(2, "x", kContributed, "2")}},
        {"a contributed entry followed by a space keeps its name",
         "<c>(1)_a& <",
         "c",
         {Row(1, "a", kContributed, "1")}},
        {"a piece without \")_\" has no code and no name", "<c>(abc$<", "c", {Row(1, "", kOfficial, "")}},
        {"a \"<\" in a name ends the section", "<c>(1)_a<b$(2)_c$<", "c", {Row(1, "", kContributed, "1")}},
        {"no \"(\" in the section", "<c>nothing here<", "c", {}},
        {"no section", "<c>(1)_a$<", "d", {}},
        {"section marker matches regardless of ASCII case",
         "<PS Basics>(1)_a$<",
         "ps basics",
         {Row(1, "a", kOfficial, "1")}},
        {"\"#引号\" in a name stands for a quote", "<a\"b>(1)_a$<", "a#引号b", {Row(1, "a", kOfficial, "1")}},
        {"only the first section of a name counts", "<c>(1)_a$<c>(2)_b$<", "c", {Row(1, "a", kOfficial, "1")}},
        {"a section ends at the end of the document without \"<\"", "<c>(1)_a$", "c", {}},
        {"latest",
         "<最新添加>(9)_no$<\n=最新资源=(1)_a$(2)_b&=最新资源=",
         "最新添加",
         {Row(1, "a", kOfficial, "1"), Row(2, "b", kContributed, "2")}},
        {"latest with one marker", "=最新资源=(1)_a$", "最新添加", {}},
        {"recommended", "=热门推荐=\n(7)_r$=热门推荐=", "热门推荐", {Row(1, "r", kOfficial, "7")}},
        {"no selection reads the \"<>\" section", "<>(1)_a$<", "", {Row(1, "a", kOfficial, "1")}},
        {"no selection, usual document", "<c>(1)_a$<", "", {}},
        {"empty catalog", "", "c", {}},
    };
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TutorialRow> rows = ReadTutorialRows(c.catalog, c.node);
        // ASSERT ends the case on a size mismatch before any row is indexed.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].number, c.rows[i].number) << "row " << i;
            EXPECT_EQ(rows[i].name, c.rows[i].name) << "row " << i;
            EXPECT_EQ(rows[i].source, c.rows[i].source) << "row " << i;
            EXPECT_EQ(rows[i].code, c.rows[i].code) << "row " << i;
        }
    }
}

// A set of sections, the keyword, and the rows the search must list.
struct SearchCase {
    const char* what;
    std::vector<std::string> sections;
    std::string keyword;
    std::vector<TutorialRow> rows;
};

// The rows the keyword search lists: its pieces numbered from 1 across all sections.
std::vector<TutorialRow> SearchTutorialRows(const std::vector<std::string>& sections, std::string_view keyword)
{
    // The number runs on across sections, so the first piece of the second section follows the
    // last piece of the first. Each piece found becomes one row through BuildTutorialRow.
    std::vector<TutorialRow> rows;
    int number = 0;
    const SearchIndex index(sections);
    for (const std::string_view piece : index.Find(keyword))
        rows.push_back(BuildTutorialRow(++number, piece));
    return rows;
}

TEST(SearchIndex, FindsMatchingPiecesOfEverySection)
{
    // The second section's "((" leaves an empty piece between the two "(", and the empty keyword
    // skips it, so four rows come back.
    const std::vector<std::string> two = {"名(1)_a$(2)_Bb&", "x(3)_c$((4)_ab&"};
    const SearchCase cases[] = {
        {"an empty keyword lists every non-empty piece, numbered across sections",
         two,
         "",
         {Row(1, "a", kOfficial, "1"), Row(2, "Bb", kContributed, "2"), Row(3, "c", kOfficial, "3"),
          Row(4, "ab", kContributed, "4")}},
        {"the keyword may match code, separator, name or mark",
         two,
         "$",
         {Row(1, "a", kOfficial, "1"), Row(2, "c", kOfficial, "3")}},
        {"case-sensitive", two, "b", {Row(1, "Bb", kContributed, "2"), Row(2, "ab", kContributed, "4")}},
        {"no entry holds it", two, "zz", {}},
        {"text before a section's first \"(\" is never searched", two, "名", {}},
        {"an entry in two sections is listed twice",
         {"(1)_a$", "(1)_a$"},
         "a",
         {Row(1, "a", kOfficial, "1"), Row(2, "a", kOfficial, "1")}},
        {"a section without \"(\"", {"nothing"}, "", {}},
        {"no sections", {}, "", {}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SearchTutorialRows(c.sections, c.keyword), c.rows);
    }
}

// The sections are what ">(.*?)<" finds: lazy, on one line (only a line feed ends it), not
// overlapping, the next search starting after the "<" that closed one.
TEST(ReadSearchSections, CutsAsTheSearchPattern)
{
    struct Case {
        const char* what;
        const char* catalog;
        std::vector<std::string> sections;
    };
    // In "a>b>c<" the section starts after the first ">" and runs to the first "<", so it keeps
    // the inner ">". In "<a>x\ny<b>z<" the first section is lost because a line feed comes before
    // any "<".
    const Case cases[] = {
        {"two sections", "<a>x(1)(2)<b>y(3)<", {"x(1)(2)", "y(3)"}},
        {"the \"<\" that closes a section opens the next name", "<a>x<b>y<", {"x", "y"}},
        {"a line feed ends the line", "<a>x\ny<b>z<", {"z"}},
        {"a carriage return does not", "<a>x\r<", {"x\r"}},
        {"several \">\" on one line: the first", "a>b>c<", {"b>c"}},
        {"an empty section", "<a><", {""}},
        {"no \"<\" after the last \">\"", "<a>x", {}},
        {"double-byte characters", "<甲>(1)_图层$<", {"(1)_图层$"}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadSearchSections(c.catalog), c.sections);
    }
}

// The cells are TextBetween's cuts: the first ")_" and the first mark after it, found the way
// FindText finds them, never from the second byte of a character.
TEST(ReadTutorialCells, CutsAsTextBetween)
{
    struct Case {
        const char* piece;
        const char* code;
        const char* name;
        std::string_view source;
    };
    // The code is everything before the first ")_", and the name runs from there to the mark. The
    // mark picks the source: "$" is official and anything else is contributed, so a piece with no
    // mark has an empty name and is contributed.
    const Case cases[] = {
        {"7)_name$", "7", "name", kOfficialSource},
        {"7)_name&", "7", "name", kContributedSource},
        {"7)_a$b)_c$", "7", "a", kOfficialSource},
        {"7)_no mark", "7", "", kContributedSource},
        {"no separator$", "", "", kOfficialSource},
        {"\xB0)_x)_y&", "\xB0)_x", "y", kContributedSource},  // the first ")" is a second byte
        {"1)_\xB0$x$", "1", "\xB0$x", kOfficialSource},       // so is the first "$"
        {"", "", "", kContributedSource},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.piece);
        const TutorialCells cells = ReadTutorialCells(c.piece);
        EXPECT_EQ(cells.code, c.code);
        EXPECT_EQ(cells.name, c.name);
        EXPECT_EQ(cells.source, c.source);
        // The cells are also checked against TextBetweenView itself, so a change in either routine
        // that makes the two disagree fails here.
        EXPECT_EQ(cells.code, TextBetweenView(c.piece, "", ")_"));
        EXPECT_EQ(cells.name, TextBetweenView(c.piece, ")_", cells.source == kOfficialSource ? "$" : "&"));
    }
}

TEST(BuildTutorialRow, TakesTheGivenNumber)
{
    // The number is taken as given, even a negative one, and an empty piece still yields a
    // contributed row.
    EXPECT_EQ(BuildTutorialRow(42, "7)_name$"), Row(42, "name", kOfficial, "7"));
    EXPECT_EQ(BuildTutorialRow(-1, ""), Row(-1, "", kContributed, ""));
}

TEST(ReadPlayAddress, FindsTheFirstKey)
{
    // Each record is "_code_", then the address, then a backslash.
    const std::string catalog = "<c>(12)_x$(1)_y&<\n"
                                "_12_http://h/12.swf\\_1_http://h/1.swf\\\n"
                                "_7_http://h/_12_/a.swf\\\n"
                                "_ab_lower\\\n"
                                "_9_视频\xB0\x5C.swf\\\n"  // B0 5C is one character, not a backslash
                                "_5_no backslash";
    // Keys are matched with their underscores, so "1" finds "_1_" and not the start of "_12_".
    // "AB" finds "_ab_", so codes match regardless of ASCII case. A record with no closing
    // backslash, an unknown code and an empty code all give "".
    const std::pair<std::string, std::string> cases[] = {
        {"12", "http://h/12.swf"},
        {"1", "http://h/1.swf"},  // "_1_" is not a prefix of "_12_"
        {"7", "http://h/_12_/a.swf"},
        {"AB", "lower"},
        {"9", "视频\xB0\x5C.swf"},
        {"5", ""},
        {"404", ""},
        {"", ""},
    };
    for (const auto& [code, address] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(ReadPlayAddress(catalog, code), address);
    }
    // A key inside an earlier address wins over the record.
    EXPECT_EQ(ReadPlayAddress("_1_http://h/_3_x.swf\\_3_right\\", "3"), "x.swf");
    // An empty code matches the key "__".
    EXPECT_EQ(ReadPlayAddress("__empty code\\", ""), "empty code");
    // B0 5F is one character: its second byte does not start the key.
    EXPECT_EQ(ReadPlayAddress("\xB0_1_wrong\\_1_right\\", "1"), "right");
    EXPECT_EQ(ReadPlayAddress("", "1"), "");
}

// Leading spaces are skipped, full-width digits and point read like ASCII ones, a sign is kept,
// and text with no leading number gives 0.
TEST(ReadVersionNumber, ReadsTheLeadingNumber)
{
    EXPECT_EQ(ReadVersionNumber("2\r\n"), 2);
    EXPECT_EQ(ReadVersionNumber(" 1.2\n"), 1.2);
    EXPECT_EQ(ReadVersionNumber("１．５"), 1.5);
    EXPECT_EQ(ReadVersionNumber("Beta"), 0);
    EXPECT_EQ(ReadVersionNumber(""), 0);
    EXPECT_EQ(ReadVersionNumber("-3"), -3);
}

}  // namespace
