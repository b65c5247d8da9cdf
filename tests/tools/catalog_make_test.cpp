// The catalog maker: what it refuses and where, how it orders the records, and the round trip of
// generated spreadsheets through the program's own readers, the checker and --from-catalog.
#include "tools/catalog_make/catalog_maker.h"
#include "tools/catalog_make/catalog_to_csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "catalog/catalog_reader.h"
#include "text/gbk.h"
#include "tools/catalog_check/catalog_report.h"

using namespace catalogcheck;

using namespace catalogmake;

namespace {

constexpr std::string_view kHeader = "group,category,code,name,source,address\n";

// Test texts are written as narrow literals, that is code page 936; spreadsheets export UTF-8.
std::string U(std::string_view text)
{
    // Only the converted text is kept from the conversion result.
    return jv::gbk::ToUtf8(text).text;
}

// Reads the UTF-8 text as CSV and makes the catalog with time 0, in seconds after the epoch; tests
// that compare the head line pass their own time to MakeCatalog.
MadeCatalog Make(const std::string& utf8)
{
    return MakeCatalog(ReadCsv(utf8), 0);
}

// Joins each message's description, one per line, for failure output and for whole-listing
// comparisons such as the header faults below, where the text starts with "line N" or "line N,
// column M".
std::string AllMessages(const std::vector<MakeMessage>& messages)
{
    std::string out;
    for (const MakeMessage& m : messages)
        out += DescribeMessage(m, {}) + "\n";
    return out;
}

// One single fault that must be refused on its own: rows follow kHeader, and the one refusal must
// point at line and column and contain message.
struct Refusal {
    const char* what;
    std::string rows;  // after the header, code page 936
    int line, column;
    const char* message;  // a part of the message, code page 936
};

TEST(MakeCatalog, RefusesWhatCannotBeWrittenSafelyNamingLineAndColumn)
{
    const std::string ok = "组,类,1,名字,官方,http://h/1\n";
    const Refusal cases[] = {
        {"no GBK form", "", 2, 4, "has no GBK form"},  // the row is added below, with an emoji
        {"official name holding $", "组,类,1,a$b,官方,http://h/1\n", 2, 4, "holds \"$\""},
        {"contributed name holding &", "组,类,1,a&b,网友,http://h/1\n", 2, 4, "holds \"&\""},
        {"name holding (", "组,类,1,a(b,官方,http://h/1\n", 2, 4, "holds \"(\""},
        {"name holding <", "组,类,1,a<b,官方,http://h/1\n", 2, 4, "holds \"<\""},
        {"name holding a line break", "组,类,1,\"a\nb\",官方,http://h/1\n", 2, 4, "line break"},
        {"name holding the latest marker", "组,类,1,a=最新资源=,官方,http://h/1\n", 2, 4, "=最新资源="},
        {"category holding the recommended marker", "组,=热门推荐=,1,a,官方,http://h/1\n", 2, 2, "=热门推荐="},
        {"category holding |", "组,a|b,1,a,官方,http://h/1\n", 2, 2, "holds \"|\""},
        {"category holding ]", "组,a]b,1,a,官方,http://h/1\n", 2, 2, "holds \"]\""},
        {"category holding <", "组,a<b,1,a,官方,http://h/1\n", 2, 2, "holds \"<\""},
        {"category holding >", "组,a>b,1,a,官方,http://h/1\n", 2, 2, "holds \">\""},
        {"category starting with *", "组,*类,1,a,官方,http://h/1\n", 2, 2, "starts with \"*\""},
        {"category holding #引号", "组,a#引号,1,a,官方,http://h/1\n", 2, 2, "#引号"},
        {"group holding *", "a*b,类,1,a,官方,http://h/1\n", 2, 1, "holds \"*\""},
        {"group holding |", "a|b,类,1,a,官方,http://h/1\n", 2, 1, "holds \"|\""},
        {"empty group", ",类,1,a,官方,http://h/1\n", 2, 1, "the group is empty"},
        {"empty category", "组,,1,a,官方,http://h/1\n", 2, 2, "the category is empty"},
        {"group named like a special list", "最新添加,类,1,a,官方,http://h/1\n", 2, 1, "special list"},
        {"code holding _", "组,类,a_b,a,官方,http://h/1\n", 2, 3, "holds \"_\""},
        {"code holding a backslash", "组,类,a\\b,a,官方,http://h/1\n", 2, 3, "backslash"},
        {"code holding (", "组,类,a(b,a,官方,http://h/1\n", 2, 3, "holds \"(\""},
        {"code holding #引号", "组,类,a#引号,a,官方,http://h/1\n", 2, 3, "#引号"},
        {"empty code", "组,类,,a,官方,http://h/1\n", 2, 3, "the code is empty"},
        {"duplicate code", ok + "组,类,1,b,官方,http://h/2\n", 3, 3, "already used on line 2"},
        {"codes equal but for case", "组,类,Ab,a,官方,http://h/1\n组,类,aB,b,官方,http://h/2\n", 3, 3,
         "only in letter case"},
        {"source other than the two", "组,类,1,a,官网,http://h/1\n", 2, 5, "the source must be"},
        {"address holding a backslash", "组,类,1,a,官方,http://h\\1\n", 2, 6, "backslash"},
        {"address holding a line break", "组,类,1,a,官方,\"http://h/1\r\n\"\n", 2, 6, "line break"},
        {"address holding <", "组,类,1,a,官方,http://h/<1>\n", 2, 6, "holds \"<\""},
        {"category in two groups", ok + "组二,类,2,b,官方,http://h/2\n", 3, 1, "already in the group"},
        {"categories equal but for case", "组,Cat,1,a,官方,http://h/1\n组,cAT,2,b,官方,http://h/2\n", 3, 2,
         "only in letter case"},
        {"group named like a category", "类,x,1,a,官方,http://h/1\n组,类,2,b,官方,http://h/2\n", 2, 1,
         "has the name of the category"},
        {"special list naming an unknown code", ok + "组,最新添加,9,,,\n", 3, 3, "no tutorial row has the code"},
        {"special list row differing from its tutorial", ok + "组,热门推荐,1,别的名字,,\n", 3, 4,
         "differs from the tutorial"},
        {"a value in a column without a header", "组,类,1,a,官方,http://h/1,x\n", 2, 7, "no header"},
        {"a key that no order of records can put first", "组,类,1,a,官方,http://h/_2_\n组,类,2,b,官方,http://h/_1_\n",
         2, 6, "no order of their records"},
        {"a record that would have to stand before the index, holding [", "组,类_1_,1,a,官方,http://h/[1]\n", 2, 2,
         "start the index early"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // The header and rows are turned into UTF-8, as a spreadsheet exports them.
        std::string csv = U(kHeader) + U(c.rows);
        // The empty-rows case gets its row here, joined after the conversion because its last
        // character is already UTF-8 and has no code-page-936 form to convert from.
        if (c.rows.empty())
            csv += U("组,类,1,") + "a\xF0\x9F\x98\x80" + U(",官方,http://h/1\n");
        const MadeCatalog made = Make(csv);
        // A refused catalog writes no document at all.
        EXPECT_TRUE(made.document.empty());
        // Exactly one refusal shows the case trips only its own rule; the full listing shows any
        // others.
        ASSERT_EQ(made.refusals.size(), 1u) << AllMessages(made.refusals);
        EXPECT_EQ(made.refusals[0].line, c.line);
        EXPECT_EQ(made.refusals[0].column, c.column);
        // The fragment is converted as well, since the messages quote the cells in UTF-8.
        EXPECT_NE(made.refusals[0].text.find(U(c.message)), std::string::npos) << made.refusals[0].text;
    }
}

TEST(MakeCatalog, ReportsEveryRefusalAndTheHeadersFaults)
{
    const MadeCatalog many = Make(U(kHeader) + U("组,类,a_b,x$,官方,http://h/1\n组,类,a_b,y,官网,http://h/2\n"));
    // Messages follow row order, so the listing must begin with the first row's code fault at
    // column 3.
    EXPECT_EQ(AllMessages(many.refusals).find("line 2, column 3"), 0u) << AllMessages(many.refusals);
    EXPECT_EQ(many.refusals.size(), 5u) << AllMessages(many.refusals);  // code, name; code, duplicate, source

    // The header lacks category, source and address, and names code twice; the maker reports all
    // four rather than stopping at the first.
    const MadeCatalog header = Make("name,code,code,group\n");
    EXPECT_EQ(AllMessages(header.refusals),
              "line 1: the header row names no column \"category\" (or " + U("分类") +
                  ")\nline 1: the header row names no column \"source\" (or " + U("教程来源") +
                  ")\nline 1: the header row names no column \"address\" (or " + U("播放地址") +
                  ")\nline 1, column 3: a second column named \"code\"\n");
    // An empty file, with no header row, is refused.
    EXPECT_FALSE(Make("").refusals.empty());
}

TEST(MakeCatalog, WarnsAboutEmptyListsAndOtherAddressesButWrites)
{
    // An rtmp address, a category row with nothing but a name, and the same for a special list:
    // each only warns.
    const MadeCatalog made = Make(U(kHeader) + U("组,类,1,a,官方,rtmp://h/1\n组,空类,,,,\n组,最新添加,,,,\n"));
    // Warnings, unlike refusals, still let the document be written.
    EXPECT_FALSE(made.document.empty());
    EXPECT_EQ(AllMessages(made.warnings), U("line 2, column 6: the address \"rtmp://h/1\" does not start with "
                                            "http:// or https://\n"
                                            "line 3, column 2: the category \"空类\" has no tutorial: its list stays "
                                            "empty\n"
                                            "line 4, column 2: the category \"最新添加\" has no tutorial: its list "
                                            "stays empty\n"));
}

TEST(MakeCatalog, WritesTheDocumentInOrderOfFirstAppearance)
{
    // UTF-8 with a byte order mark, CRLF line ends, the header's other names in another order, an
    // extra seventh column that has a header, and a row of empty cells; the special-list row names
    // code 2 before the row that defines it.
    const std::string csv = "\xEF\xBB\xBF" + U("分类,教程名字,分组,独立代号,教程来源,播放地址,备注\r\n"
                                               "类甲,甲一,组一,1,官方,http://h/1,\r\n"
                                               "最新添加,,组二,2,,,\r\n"
                                               "类乙,乙一,组二,2,网友,http://h/2,说明\r\n"
                                               ",,,,,,\r\n"
                                               "类甲,甲二,组一,3,网友,http://h/3,\r\n");
    // 86400 * 365 seconds is one year after the epoch, which the head line prints as 1971-01-01
    // 00:00:00 UTC.
    const MadeCatalog made = MakeCatalog(ReadCsv(csv), 86400 * 365);
    ASSERT_TRUE(made.refusals.empty()) << AllMessages(made.refusals);
    EXPECT_TRUE(made.warnings.empty()) << AllMessages(made.warnings);
    EXPECT_EQ(made.document, "Jorvane 教程目录 - made by catalog_make from a spreadsheet on 1971-01-01 00:00:00 UTC; "
                             "change the spreadsheet, not this file\r\n"
                             "[*组一*|类甲|*组二*|最新添加|类乙|*]\r\n"
                             "<类甲>(1)_甲一$(3)_甲二&<br>\r\n"
                             "<类乙>(2)_乙一&<br>\r\n"
                             "=最新资源=(2)_乙一&=最新资源=\r\n"
                             "=热门推荐==热门推荐=\r\n"
                             "_1_http://h/1\\\r\n"
                             "_2_http://h/2\\\r\n"
                             "_3_http://h/3\\\r\n");
}

// Where records go when other texts hold their keys.
TEST(MakeCatalog, PutsEachRecordBeforeEveryOtherPlaceOfItsKey)
{
    // A key is a code between underscores, matched whatever the case of its letters; the maker
    // puts each record ahead of every other place its key occurs: right after the index when the
    // key is in an entry, before the index when it is in a category, and before the records whose
    // addresses hold it, so in the third case record 3 precedes 2, and 2 precedes 1.
    const struct {
        const char* what;
        std::string rows;
        std::string document;  // without the head
    } cases[] = {
        {"a key in a name: the record follows the index", "G,c,1,2_x,官方,http://h/1\nG,c,2,b,官方,http://h/2\n",
         "[*G*|c|*]\r\n_2_http://h/2\\\r\n<c>(1)_2_x$(2)_b$<br>\r\n=最新资源==最新资源=\r\n=热门推荐==热门推荐=\r\n"
         "_1_http://h/1\\\r\n"},
        {"a key in a category: the record comes before the index", "G,a_1_b,1,a,官方,http://h/1\n",
         "_1_http://h/1\\\r\n[*G*|a_1_b|*]\r\n<a_1_b>(1)_a$<br>\r\n=最新资源==最新资源=\r\n=热门推荐==热门推荐=\r\n"},
        {"a key in an address: that code's record comes first, and records it needs move with it",
         "G,c_1_,1,a,官方,http://h/_2_\nG,c,2,b,官方,http://h/_3_\nG,c,3,c,官方,http://h/3\n",
         "_3_http://h/3\\\r\n_2_http://h/_3_\\\r\n_1_http://h/_2_\\\r\n[*G*|c_1_|c|*]\r\n<c_1_>(1)_a$<br>\r\n"
         "<c>(2)_b$(3)_c$<br>\r\n=最新资源==最新资源=\r\n=热门推荐==热门推荐=\r\n"},
        {"keys match whatever the case of their letters", "G,c,ab,x _AB_,官方,http://h/1\n",
         "[*G*|c|*]\r\n_ab_http://h/1\\\r\n<c>(ab)_x _AB_$<br>\r\n=最新资源==最新资源=\r\n=热门推荐==热门推荐=\r\n"},
        {"a category named br: its section comes first, before any other \"<br>\"",
         "G,c,1,a,官方,http://h/1\nG,BR,2,b,官方,http://h/2\n",
         "[*G*|c|BR|*]\r\n<BR>(2)_b$<br>\r\n<c>(1)_a$<br>\r\n=最新资源==最新资源=\r\n=热门推荐==热门推荐=\r\n"
         "_1_http://h/1\\\r\n_2_http://h/2\\\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MadeCatalog made = Make(U(kHeader) + U(c.rows));
        ASSERT_TRUE(made.refusals.empty()) << AllMessages(made.refusals);
        // Skips the head line up to and including its first CRLF, so the comparison holds whatever
        // time the head names.
        const std::size_t head = made.document.find("\r\n") + 2;
        EXPECT_EQ(made.document.substr(head), c.document);
        // Each moved layout must also pass the catalog checker with no warnings.
        EXPECT_TRUE(MakeCatalogReport(made.document).warnings.empty()) << MakeCatalogReport(made.document).listing;
    }
}

// ---- Round trip of generated spreadsheets ----------------------------------------------------

struct Row {
    // Cells in kHeader's order; until Make has shuffled the rows, group and category hold indexes
    // written as text.
    std::string cells[6];  // code page 936
};

// Tutorial rows and special-list rows, mixed in shuffled order.
struct Generated {
    std::vector<Row> rows;
    int tutorials = 0;
};

// Random spreadsheets of tutorials in groups and categories, with Chinese names, codes of every
// shape the maker takes, names and addresses holding other codes' keys, and both special lists.
class Generator {
public:
    // A fixed seed makes each run generate the same spreadsheets, so a failure repeats.
    explicit Generator(unsigned seed) : random_(seed) { }

    Generated Make(int tutorials)
    {
        Generated out;
        out.tutorials = tutorials;
        // At least one of each: about one category per 3 to 40 tutorials, and one group per 2 to
        // 12 categories; 1000 tutorials with a pick of 10 make 100 categories, and a pick of 4
        // then makes 25 groups.
        const int categories = std::max(1, tutorials / Pick(3, 40));
        const int groups = std::max(1, categories / Pick(2, 12));
        std::vector<std::string> groupNames, categoryNames, codes;
        std::vector<int> groupOf;
        // The index suffix keeps group names distinct.
        for (int g = 0; g < groups; ++g)
            groupNames.push_back(Chance(2) ? "组" + Chinese(2) + std::to_string(g) : "Group " + std::to_string(g));
        for (int c = 0; c < categories; ++c) {
            // The suffix keeps category names distinct, letter case aside, apart from the br name
            // below.
            std::string name = Chance(3) ? "Cat" + std::to_string(c) : Chinese(3) + std::to_string(c);
            // Category 1 is sometimes named br, in either case, so the rule for a category named
            // br is exercised.
            if (c == 1 && Chance(2))
                name = Chance(2) ? "br" : "BR";
            categoryNames.push_back(name);
            // Each category goes to one random group, so no category appears in two groups.
            groupOf.push_back(Pick(0, groups - 1));
        }
        for (int t = 0; t < tutorials; ++t) {
            // The shapes add letter prefixes in both cases, a Chinese character and characters
            // special elsewhere in the document; the tutorial number after them keeps every code
            // distinct.
            static const char* const kShapes[] = {"", "PS", "ps", "图", "a$", "x&", "*"};
            std::string code = kShapes[Pick(0, 6)] + std::to_string(t);
            // One code in ten ends in a closing parenthesis, which the maker takes, though it
            // refuses an opening one.
            if (Chance(10))
                code += ")";
            codes.push_back(code);
            // The first tutorials go one to each category, so no category list is empty and no
            // warning arises; the rest go to random categories.
            const int category = t < categories ? t : Pick(0, categories - 1);
            const bool official = Chance(2);
            std::string name = Chinese(Pick(1, 8));
            // Sometimes the name gains characters the maker accepts in names, plus the other
            // source's mark: & after an official name, $ after a contributed one.
            if (Chance(8))
                name += std::string(" >|*[]#=_") + (official ? "&" : "$");
            // One name in ten starts with the key of this code or an earlier one; codes holding $
            // or & are skipped because, with the source chosen at random, the name could not
            // always carry them.
            if (const std::string& other = codes[std::size_t(Pick(0, t))];
                Chance(10) && other.find_first_of("$&") == std::string::npos)
                name = other + "_" + name;  // a key, with the entry's ")_"
            std::string address = "http://127.0.0.1/movies/" + std::to_string(t) + ".swf";
            // Some addresses hold the key of an earlier code, so records must be ordered by their
            // keys; pointing only backward keeps the chain free of cycles, which the maker would
            // refuse.
            if (t > 0 && Chance(10))
                address += "?after=_" + codes[std::size_t(Pick(0, t - 1))] + "_";
            // One row in fifty appends its own key to its category, forcing its record ahead of
            // the index; a category can gather several such keys.
            if (Chance(50))
                categoryNames[std::size_t(category)] += "_" + code + "_";  // the record goes before the index
            // The group is left empty here because the category's group decides it after the
            // shuffle.
            out.rows.push_back({{"", std::to_string(category), code, name, official ? "官方" : "网友", address}});
        }
        // Each special list is left out one time in four; otherwise it gets 1 to 12 rows in one
        // random group, naming random codes that may repeat.
        for (const char* list : {"最新添加", "热门推荐"}) {
            if (Chance(4))
                continue;
            const std::string group = std::to_string(Pick(0, groups - 1));
            for (int i = Pick(1, 12); i > 0; --i)
                out.rows.push_back({{group, list, codes[std::size_t(Pick(0, tutorials - 1))], "", "", ""}});
        }
        // The shuffle can put special-list rows before the tutorials they name.
        std::shuffle(out.rows.begin(), out.rows.end(), random_);
        for (Row& row : out.rows) {
            // A special-list row holds a group index; a tutorial row holds a category index whose
            // group comes from groupOf.
            if (row.cells[1] == kLatestNodeName || row.cells[1] == kRecommendedNodeName) {
                row.cells[0] = groupNames[std::size_t(std::stoi(row.cells[0]))];
                continue;
            }
            const std::size_t c = std::size_t(std::stoi(row.cells[1]));
            row.cells[0] = groupNames[std::size_t(groupOf[c])];
            row.cells[1] = categoryNames[c];
        }
        return out;
    }

    // As a spreadsheet exports it: UTF-8 with or without a mark, or GBK; commas or tabs.
    std::string Csv(const Generated& g)
    {
        // One file in three uses tabs, with a tab header; ReadCsv is given no delimiter.
        const char delimiter = Chance(3) ? '\t' : ',';
        std::string text =
            delimiter == '\t' ? "group\tcategory\tcode\tname\tsource\taddress\r\n" : std::string(kHeader);
        for (const Row& row : g.rows) {
            for (int c = 0; c < 6; ++c) {
                const std::string& cell = row.cells[c];
                if (c)
                    text += delimiter;
                // Cells holding a comma, a tab or a quote are quoted, with inner quotes doubled,
                // and one other cell in twenty is quoted anyway.
                if (cell.find_first_of(",\t\"") != std::string::npos || Chance(20)) {
                    text += '"';
                    for (const char ch : cell)
                        text += ch == '"' ? std::string("\"\"") : std::string(1, ch);
                    text += '"';
                } else {
                    text += cell;
                }
            }
            // Line ends vary row by row between CRLF and LF.
            text += Chance(2) ? "\r\n" : "\n";
        }
        // The text goes out as code page 936 unchanged, or as UTF-8 with or without a mark, so the
        // reader must tell the encodings apart.
        switch (Pick(0, 2)) {
        case 0:
            return text;  // GBK
        case 1:
            return U(text);
        default:
            return "\xEF\xBB\xBF" + U(text);
        }
    }

private:
    // Both bounds can be drawn.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    // True with a chance of 1 in oneIn.
    bool Chance(int oneIn) { return Pick(1, oneIn) == 1; }
    // Takes characters as two-byte pairs of the code-page-936 literal, so length counts
    // characters; a pick of i takes bytes 2i and 2i + 1.
    std::string Chinese(int length)
    {
        static constexpr std::string_view kCharacters =
            "图层蒙版调色合成特效文字路径选区画笔滤镜通道曲线色阶光影人物风景照片修复丟";
        std::string out;
        for (int i = 0; i < length; ++i)
            out += kCharacters.substr(std::size_t(Pick(0, int(kCharacters.size() / 2) - 1)) * 2, 2);
        return out;
    }

    // Also drives the shuffle, so all randomness follows from the one seed.
    std::mt19937 random_;
};

// What the program must show for the rows: the tree, each node's rows, each code's address.
struct Expected {
    // Group nodes, each followed directly by its categories, in order of first appearance in the
    // shuffled rows.
    std::vector<CategoryNode> nodes;
    std::map<std::string, std::vector<TutorialRow>> rows;  // by node name
    std::map<std::string, std::string> addresses;          // by code
};

// Works out from the rows alone what the readers must return, without the maker's rules: groups
// and their categories in order of first appearance, each list's entries numbered from 1 in row
// order, and each code's address.
Expected Expect(const Generated& g)
{
    Expected e;
    std::vector<std::string> groups;
    std::map<std::string, std::vector<std::string>> categories;
    std::map<std::string, Row> byCode;
    for (const Row& row : g.rows) {
        // Only tutorial rows have a source, so byCode maps each code to its tutorial row, which
        // special-list rows refer to.
        if (row.cells[4].size())
            byCode[row.cells[2]] = row;
    }
    for (const Row& row : g.rows) {
        if (std::find(groups.begin(), groups.end(), row.cells[0]) == groups.end())
            groups.push_back(row.cells[0]);
        std::vector<std::string>& list = categories[row.cells[0]];
        if (std::find(list.begin(), list.end(), row.cells[1]) == list.end())
            list.push_back(row.cells[1]);
        // For a tutorial row this is the row itself; for a special-list row it is the tutorial its
        // code names.
        const Row& tutorial = byCode[row.cells[2]];
        std::vector<TutorialRow>& rows = e.rows[row.cells[1]];
        rows.push_back({std::to_string(rows.size() + 1), tutorial.cells[3], tutorial.cells[4], tutorial.cells[2]});
        e.addresses[tutorial.cells[2]] = tutorial.cells[5];
    }
    for (const std::string& group : groups) {
        const int parent = int(e.nodes.size());
        // Groups have no parent (-1); each category's parent is the index of its group node, which
        // directly precedes the group's categories.
        e.nodes.push_back({group, -1, kGroupImage, true});
        for (const std::string& category : categories[group])
            e.nodes.push_back({category, parent, kCategoryImage, false});
    }
    return e;
}

TEST(MakeCatalog, GeneratedSpreadsheetsReadBackExactlyThroughTheProgramsReaders)
{
    struct Totals {
        int catalogs = 0, tutorials = 0, nodes = 0, rows = 0, addresses = 0, movedRecords = 0;
    } totals;
    Generator generator(20240521);
    // Small sizes run 20 rounds, sizes up to 1000 three, and larger ones one.
    for (const int size : {1, 2, 5, 10, 30, 100, 300, 1000, 3000, 10000}) {
        for (int round = 0; round < (size <= 100 ? 20 : size <= 1000 ? 3 : 1); ++round) {
            const Generated g = generator.Make(size);
            const std::string csv = generator.Csv(g);
            SCOPED_TRACE(std::to_string(size) + " tutorials, round " + std::to_string(round));
            const MadeCatalog made = MakeCatalog(ReadCsv(csv), 1700000000);
            ASSERT_TRUE(made.refusals.empty()) << AllMessages(made.refusals);
            ASSERT_TRUE(made.warnings.empty()) << AllMessages(made.warnings);
            const std::string& doc = made.document;
            const Expected e = Expect(g);

            const CategoryTree tree = ReadCategoryTree(doc);
            ASSERT_EQ(tree.nodes.size(), e.nodes.size());
            for (std::size_t i = 0; i < e.nodes.size(); ++i) {
                EXPECT_EQ(tree.nodes[i].text, e.nodes[i].text);
                EXPECT_EQ(tree.nodes[i].parent, e.nodes[i].parent);
                EXPECT_EQ(tree.nodes[i].image, e.nodes[i].image);
                // Group nodes, and special lists that got no rows, have no entry in e.rows and
                // must read back as empty lists.
                const auto expected = e.rows.find(tree.nodes[i].text);
                EXPECT_EQ(ReadTutorialRows(doc, tree.nodes[i].text),
                          expected == e.rows.end() ? std::vector<TutorialRow>{} : expected->second)
                    << tree.nodes[i].text;
                totals.rows += expected == e.rows.end() ? 0 : int(expected->second.size());
            }
            for (const auto& [code, address] : e.addresses)
                EXPECT_EQ(ReadPlayAddress(doc, code), address) << code;
            const CatalogReport report = MakeCatalogReport(doc);
            // The streamed warning is evaluated only when the expectation fails, when warnings
            // holds at least one element.
            EXPECT_TRUE(report.warnings.empty()) << report.warnings[0];

            // The document back to a spreadsheet, whose document gives the same spreadsheet again.
            const CatalogCsv back = CatalogToCsv(doc);
            EXPECT_TRUE(back.notes.empty()) << AllMessages(back.notes);
            EXPECT_EQ(CatalogToCsv(MakeCatalog(ReadCsv(back.csv), 1700000000).document).csv, back.csv);

            totals.catalogs += 1;
            totals.tutorials += size;
            totals.nodes += int(tree.nodes.size());
            totals.addresses += int(e.addresses.size());
            // Counts records that stand before the first category section, either before the index
            // or right after it: each CRLF followed by an underscore that comes before the first
            // CRLF followed by <.
            for (std::size_t at = doc.find("\r\n_"); at < doc.find("\r\n<"); at = doc.find("\r\n_", at + 1))
                totals.movedRecords += 1;
        }
    }
    std::printf("round trip: %d catalogs, %d tutorials, %d tree nodes, %d list rows, %d play addresses, %d records "
                "moved ahead of their keys\n",
                totals.catalogs, totals.tutorials, totals.nodes, totals.rows, totals.addresses, totals.movedRecords);
}

// Excel on a Chinese Windows saves its CSV in GBK, and many GBK pairs are also well-formed
// two-byte UTF-8 (磨 is C4 A5): each such character of GB2312, in an ordinary GBK file, makes the
// same catalog as the file's UTF-8 twin.
TEST(MakeCatalog, GbkCharactersThatLookLikeTwoByteUtf8AreReadAsGbk)
{
    int characters = 0;
    // Leads C2 to DF with trails A1 to BF are all well-formed two-byte UTF-8, since each trail is
    // a continuation byte: 30 leads times 31 trails make 930 pairs.
    for (int lead = 0xC2; lead <= 0xDF; ++lead) {
        for (int trail = 0xA1; trail <= 0xBF; ++trail) {
            const std::string c{char(lead), char(trail)};
            SCOPED_TRACE(jv::gbk::ToUtf8Escaped(c));
            // The pair alone would pass as UTF-8, so only the rest of the file shows the reader it
            // is GBK.
            ASSERT_EQ(jv::gbk::Utf8CharSize(c, 0), 2u);
            // The pair sits in a category and a name, and a special list names the code, so the
            // index, a section and a list all carry it.
            const std::string gbk = std::string(kHeader) + "风景,磨皮" + c + ",101,风景" + c +
                                    "磨皮,官方,http://h/1\r\n" + "风景,热门推荐,101,,,\r\n";
            const MadeCatalog fromGbk = Make(gbk);
            ASSERT_TRUE(fromGbk.refusals.empty()) << AllMessages(fromGbk.refusals);
            // The same text turned into UTF-8 must give a byte-identical document, which holds
            // only if the pair was read as GBK.
            const MadeCatalog fromUtf8 = Make(U(gbk));
            ASSERT_TRUE(fromUtf8.refusals.empty()) << AllMessages(fromUtf8.refusals);
            EXPECT_EQ(fromGbk.document, fromUtf8.document);
            // Even when the pair is the file's only non-ASCII text, the reader must choose GBK.
            const CsvTable alone = ReadCsv("a," + c + "\n");  // the file's only Chinese
            EXPECT_EQ(alone.encoding, "GBK");
            characters += 1;
        }
    }
    EXPECT_EQ(characters, 30 * 31);
}

// ---- From a catalog to a spreadsheet --------------------------------------------------------

TEST(CatalogToCsv, GivesBackTheMakersSpreadsheetNormalised)
{
    // Rows out of group order, a quoted name holding a comma, a special-list row and a category
    // with no tutorial.
    const std::string csv = U("group,category,code,name,source,address\n"
                              "组二,类乙,2,\"乙,一\",网友,http://h/2\n"
                              "组一,类甲,1,甲一,官方,http://h/1\n"
                              "组二,热门推荐,1,,,\n"
                              "组二,空类,,,,\n"
                              "组二,类乙,3,乙二,官方,http://h/3\n");
    const MadeCatalog made = Make(csv);
    ASSERT_TRUE(made.refusals.empty()) << AllMessages(made.refusals);
    const CatalogCsv back = CatalogToCsv(made.document);
    EXPECT_TRUE(back.notes.empty()) << AllMessages(back.notes);
    // The sheet comes back as UTF-8 with a mark and CRLF, ordered as the document is, with groups
    // in first appearance; the special-list row now carries its tutorial's name and source, but no
    // address.
    EXPECT_EQ(back.csv, "\xEF\xBB\xBF" + U("group,category,code,name,source,address\r\n"
                                           "组二,类乙,2,\"乙,一\",网友,http://h/2\r\n"
                                           "组二,类乙,3,乙二,官方,http://h/3\r\n"
                                           "组二,热门推荐,1,甲一,官方,\r\n"
                                           "组二,空类,,,,\r\n"
                                           "组一,类甲,1,甲一,官方,http://h/1\r\n"));
}

TEST(CatalogToCsv, SaysWhichLinesOfAFragileCatalogCannotComeBack)
{
    // LF line ends, an entry split by a line break, codes holding _ or differing only in case, an
    // address holding another code's key, a stray ( and an entry with no mark, and a list no tree
    // node shows.
    const std::string fragile = "[*组*|类甲|类乙|*]\n"
                                "<类甲>(101)_官方教程$\n(102)_网友教程&(a_b)_代号$<br>\n"
                                "<类乙>(Ab)_大写$(ab)_小写$(12)_早出现$((13)_没有标记<br>\n"
                                "=最新资源=(9)_无处$=最新资源=\n"
                                "_101_h/101\\_102_h/102\\_a_b_h/ab\\_Ab_h/Ab\\_3_h/_12_/3.swf\\_12_h/12\\_13_h/13\\";
    const CatalogCsv back = CatalogToCsv(fragile);
    EXPECT_EQ(AllMessages(back.notes),
              U("line 2, column 4: the entry \"(101)_官方教程$\\n\" does not come back: the list shows it as code "
                "\"101\", name \"\", source \"网友\", and that is what this line keeps\n"
                "line 4, column 3: catalog_make would refuse it: the code holds \"_\", which ends the key of a "
                "play-address record\n"
                "line 6, column 3: catalog_make would refuse it: the code \"ab\" differs from \"Ab\" (line 5) only "
                "in letter case, and the program would play one record for both\n"
                "line 7, column 6: the program finds the code's key \"_12_\" first inside other text, not at a "
                "record of its own, and plays what follows it: this line keeps that address\n"
                "line 8, column 4: the entry \"(\" does not come back: the list shows it as code \"\", name \"\", "
                "source \"网友\", and that is what this line keeps\n"
                "line 8, column 3: catalog_make would refuse it: the code is empty\n"
                "line 9, column 4: the entry \"(13)_没有标记\" does not come back: the list shows it as code \"13\", "
                "name \"\", source \"网友\", and that is what this line keeps\n"
                "the list \"最新添加\" has entries but no node in the tree shows it; the spreadsheet leaves it out\n"));
    // Code 12's first key lies inside record 3's address, so the line keeps what follows it there,
    // /3.swf, with the source its $ mark gives.
    EXPECT_NE(back.csv.find(U("组,类乙,12,早出现,官方,/3.swf\r\n")), std::string::npos) << back.csv;
}

}  // namespace
