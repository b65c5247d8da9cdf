/*
 * Thin wrapper passing code page 936 text to the shared escaping conversion.
 */
#include "tools/catalog_check/gbk_to_utf8.h"

#include "text/utf8.h"

namespace catalogcheck {

std::string GbkToUtf8(std::string_view gbk)
{
    return jv::gbk::ToUtf8Escaped(gbk);
}

}  // namespace catalogcheck
