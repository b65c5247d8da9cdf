#include "tools/catalog_check/gbk_to_utf8.h"

#include "tools/common/gbk_codec.h"

std::string GbkToUtf8(std::string_view gbk)
{
    return gbk::ToUtf8Escaped(gbk);
}
