# Writes a C++ source that holds IMAGE as the module block {1, length, image bytes} in
# read-only data.   cmake -DIMAGE=flash.dll -DOUT=flash_module_block.cpp -P write_block.cmake
file(READ "${IMAGE}" hex HEX)
file(SIZE "${IMAGE}" length)
math(EXPR b0 "${length} & 255" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR b1 "(${length} >> 8) & 255" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR b2 "(${length} >> 16) & 255" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR b3 "(${length} >> 24) & 255" OUTPUT_FORMAT HEXADECIMAL)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
math(EXPR total "${length} + 8")
file(WRITE "${OUT}.tmp"
"// Generated from ${IMAGE} by write_block.cmake.\n"
"#include <cstddef>\n"
"extern \"C\" const std::size_t kFlashModuleBlockSize = ${total};\n"
"extern \"C\" alignas(8) const unsigned char kFlashModuleBlock[${total}] = {\n"
"0x01,0x00,0x00,0x00,${b0},${b1},${b2},${b3},\n"
"${bytes}\n};\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
