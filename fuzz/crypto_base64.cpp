// The unpadded Base64 of the crypto service, which reads the stored credentials back.
// The input is decoded as the code page's characters and as UTF-8 text; and whatever
// text the service encodes must decode to that text again.

#include "FuzzCheck.h"
#include "clsCryptoAPI.h"
#include "machine/AnsiCodePage.h"

#include <cstdint>

using namespace zrv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = ansi::toUnicode(bytes);
    const clsCryptoAPI crypto;
    crypto.base64_decode(text);
    crypto.base64_decode(QString::fromUtf8(bytes));
    fuzz::require(crypto.base64_decode(crypto.base64_encode(text)) == text,
                  "base64_decode undoes base64_encode");
    return 0;
}
