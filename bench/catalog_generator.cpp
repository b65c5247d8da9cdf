/*
 * Builds a fixed, repeatable catalog for benchmarks: a bracketed category list, one section of
 * entries per category, then one play-address record per entry.
 */
#include "bench/catalog_generator.h"

#include <string_view>

namespace {

// Two-byte characters to build names from.
constexpr std::string_view kCharacters = "图层蒙版调色合成特效文字路径选区画笔滤镜通道曲线色阶光影人物风景照片修复";

std::string ChineseName(unsigned seed, int length)
{
    const std::size_t count = kCharacters.size() / 2;
    std::string name;
    for (int i = 0; i < length; ++i) {
        // A linear congruential step, so the same seed always yields the same name.
        seed = seed * 1103515245u + 12345u;
        // Characters are two bytes each, so the pick is doubled to land on a character boundary.
        name.append(kCharacters.substr(((seed >> 16) % count) * 2, 2));
    }
    return name;
}

}  // namespace

GeneratedCatalog GenerateCatalog(int categories, int entriesPerCategory)
{
    GeneratedCatalog out;
    std::string& text = out.text;
    text = "<html><head><title>catalog</title></head><body>\n[";
    std::string sections;
    std::string records;
    // Codes run on across categories: 100 categories of 100 give 10000 through 19999.
    int code = 10000;
    for (int c = 0; c < categories; ++c) {
        // Every tenth category is preceded by a starred group name.
        if (c % 10 == 0)
            text += "*" + ChineseName(static_cast<unsigned>(c) * 7u + 1u, 4) + "*|";
        const std::string category = ChineseName(static_cast<unsigned>(c) * 31u + 5u, 3) + std::to_string(c);
        text += category + "|";
        sections += "<" + category + ">\n";
        for (int e = 0; e < entriesPerCategory; ++e, ++code) {
            const std::string codeText = std::to_string(code);
            sections += "(" + codeText + ")_" + ChineseName(static_cast<unsigned>(code), 6) + "第" +
                        std::to_string(e + 1) + "课" + (e % 3 ? "$" : "&");
            records += "_" + codeText + "_http://127.0.0.1:8080/movies/" + codeText + ".swf\\\n";
            out.lastCode = codeText;
        }
        sections += "<br>\n";
        out.lastCategory = category;
    }
    text += "*]\n";
    text += sections;
    text += records;
    text += "</body></html>\n";
    return out;
}

std::string SectionsOnOneLine(std::string text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a heading's newline before an entry goes; the one after "<br>" stays, as "<"
        // follows.
        if (text[i] == '\n' && i > 0 && text[i - 1] == '>' && i + 1 < text.size() && text[i + 1] == '(')
            continue;
        out += text[i];
    }
    return out;
}
