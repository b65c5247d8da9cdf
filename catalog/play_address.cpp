#include "catalog/catalog_reader.h"

#include "text/text.h"

std::string ReadPlayAddress(std::string_view catalog, std::string_view code)
{
    std::string key;
    key.reserve(code.size() + 2);
    key.append("_").append(code).append("_");
    return TextBetween(catalog, key, "\\");
}

double ReadVersionNumber(std::string_view document)
{
    return ToNumber(document);
}
