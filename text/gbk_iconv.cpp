// Code page 936 <-> UTF-8 through iconv (the native builds).
#include "text/gbk_system.h"

#include <iconv.h>

#include <cerrno>

namespace jv::gbk::system {

namespace {

// One conversion descriptor per direction and thread, opened on first use.
class Iconv {
public:
    // If iconv_open fails, cd_ holds (iconv_t)-1, and Run then returns false on every call.
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) { }
    ~Iconv()
    {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool Run(std::string_view in, std::string& out)
    {
        out.clear();
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return false;
        // Resets the descriptor's shift state, so an earlier failed call leaves nothing behind.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        char buffer[4096];
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            // When the buffer fills, iconv reports E2BIG; the bytes are appended and the loop
            // continues. Any other error, such as an invalid or incomplete sequence, returns false
            // and leaves partial output in out.
            const std::size_t result = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            if (result == static_cast<std::size_t>(-1) && errno != E2BIG)
                return false;
        }
        return true;
    }

private:
    iconv_t cd_;
};

}  // namespace

bool ToGbk(std::string_view utf8, std::string& out)
{
    // One descriptor per thread, because an iconv descriptor carries state between calls.
    thread_local Iconv cd("CP936", "UTF-8");
    return cd.Run(utf8, out);
}

bool FromGbk(std::string_view text, std::string& out)
{
    thread_local Iconv cd("UTF-8", "CP936");
    return cd.Run(text, out);
}

}  // namespace jv::gbk::system
