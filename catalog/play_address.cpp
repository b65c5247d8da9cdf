/*
 * Builds a code's lookup key, reads the play address that follows it, and reads a document as a
 * version number.
 */
#include "catalog/catalog_reader.h"

#include "text/text.h"

std::string PlayAddressKey(std::string_view code)
{
    std::string key;
    key.reserve(code.size() + 2);
    // Example: code ab gives the key _ab_.
    key.append("_").append(code).append("_");
    return key;
}

std::string ReadPlayAddress(std::string_view catalog, std::string_view code)
{
    return TextBetween(catalog, PlayAddressKey(code), kRecordClose);
}

double ReadVersionNumber(std::string_view document)
{
    return ToNumber(document);
}
