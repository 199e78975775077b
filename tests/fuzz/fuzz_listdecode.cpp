// The decoding of a list as inkcast-export reads it: in any encoding the ANSI bytes are
// those of the whole list decoded at once however the bytes arrive, "ansi" changes
// nothing up to the Ctrl-Z that ends a list, and every place and character reported is
// a real one.

#include "CodePage.h"
#include "ListText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

/// Decodes `raw` as `encoding` arriving `piece` bytes at a time; the ANSI bytes, and
/// whether the decoding stopped on an error.
std::pair<std::string, bool> InPieces(const std::string& raw, const std::string& encoding, std::size_t piece)
{
    std::string error;
    const auto decoder = engine::ListDecoder::Open(engine::MemorySource(raw, piece), encoding, error);
    std::string ansi;
    unsigned char buffer[777];
    for (std::ptrdiff_t n; (n = decoder->Read(buffer, sizeof buffer)) > 0;)
        ansi.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    for (const engine::DroppedCharacter& d : decoder->TakeDropped()) {
        if (d.line < 1 || d.column < 1 || d.character.empty() || d.codePoint > 0x10FFFF
            || (d.codePoint >= 0xD800 && d.codePoint <= 0xDFFF))
            std::abort();
    }
    if (decoder->Error() && decoder->Error()->reason.empty())
        std::abort();
    return {ansi, decoder->Error().has_value()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    SetAnsiCodePage(932);
    static const char* const encodings[] = {"auto", "ansi", "utf-8", "utf-16", "UTF-16LE", "EUC-JP"};
    const std::string encoding = encodings[data[0] % 6];
    const std::size_t piece = 1 + data[0] / 6;
    const std::string raw(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t ctrlZ = raw.find('\x1A');
    const std::string listed = ctrlZ == std::string::npos ? raw : raw.substr(0, ctrlZ + 1);

    std::string error;
    const auto whole = engine::DecodeList(raw, encoding == "auto" ? "utf-8" : encoding, error);
    const auto [ansi, failed] = InPieces(raw, encoding == "auto" ? "utf-8" : encoding, piece);
    if (whole.has_value() == failed)
        std::abort();
    if (whole && whole->ansi != ansi)
        std::abort();
    if (encoding == "ansi" && ansi != listed)
        std::abort();
    // What "auto" makes of a list read as it comes is the list read in one of the
    // encodings it chooses between.
    const auto [guessed, stopped] = InPieces(raw, "auto", piece);
    if (!stopped && guessed != listed) {
        const auto utf8 = engine::DecodeList(raw, "utf-8", error);
        const auto utf16 = engine::DecodeList(raw, "utf-16", error);
        if (!(utf8 && utf8->ansi == guessed) && !(utf16 && utf16->ansi == guessed))
            std::abort();
    }
    return 0;
}
