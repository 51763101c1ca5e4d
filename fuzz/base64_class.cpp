// The MIME Base64 codec that reads the account token of the WebDAV cookie. The input
// is decoded as the code page's characters and as UTF-8 text; and whatever bytes or
// text the codec encodes must decode to them again.

#include "Base64Class.h"
#include "FuzzCheck.h"
#include "machine/AnsiCodePage.h"

#include <cstdint>

using namespace zrv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = ansi::toUnicode(bytes);
    const Base64Class codec;
    codec.DecodeToString(text);
    codec.DecodeToByteArray(QString::fromUtf8(bytes));
    fuzz::require(codec.DecodeToByteArray(codec.EncodeByteArray(bytes)) == bytes,
                  "DecodeToByteArray undoes EncodeByteArray");
    fuzz::require(codec.DecodeToString(codec.EncodeString(text)) == text,
                  "DecodeToString undoes EncodeString");
    return 0;
}
