// The keyword search's cut of a catalog: its sections (each text between a ">" and the next "<" on
// the same line) and their entry pieces, cut once per catalog text, so that a keystroke only tests
// the pieces for its keyword. The program hands the index the sections its pattern engine took out
// (BatchTextBetween(catalog, ">", "<")); tests, benchmarks and fuzzers, which have no engine, take
// them out with ReadSearchSections, which cuts a well-formed document as the engine does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class SearchIndex {
public:
    SearchIndex() = default;
    // Cuts every section's entry pieces: each piece after its first "(", in catalog order.
    explicit SearchIndex(std::vector<std::string> sections);
    // The pieces point into the sections it holds: it stays where it was made.
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;

    const std::vector<std::string>& Sections() const { return sections_; }
    // Every entry piece of every section, the text before a section's first "(" excepted.
    const std::vector<std::string_view>& Pieces() const { return pieces_; }
    // The pieces that contain the keyword (FindText: byte for byte, case-sensitive, never from the
    // second byte of a character), in order; an empty keyword gives every non-empty piece. The
    // search numbers their rows from 1 across all sections.
    std::vector<std::string_view> Find(std::string_view keyword) const;

private:
    std::vector<std::string> sections_;
    std::vector<std::string_view> pieces_;
};

// Every text between a ">" and the first "<" after it on the same line (a line feed ends a line),
// in order, the search for the next going on after that "<": what the pattern ">(.*?)<" finds.
// Neither marker nor the line feed can be the second byte of a code page 936 character, so the
// bytes are cut where the characters are.
std::vector<std::string> ReadSearchSections(std::string_view catalog);
