#include "Exporter.h"

#include "BitmapFile.h"
#include "Classes.h"
#include "CodePage.h"
#include "CrtStream.h"
#include "FileWriter.h"
#include "FontCatalog.h"
#include "GlyphCapture.h"
#include "GlyphName.h"
#include "Graphics.h"
#include "ListReader.h"
#include "ListText.h"
#include "ProgressMeter.h"
#include "SysUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <vector>

namespace cli {

namespace {

/// Size of the glyph surface: the window's client area.
constexpr int kSurfaceWidth = 320;
constexpr int kSurfaceHeight = 240;
constexpr COLORREF kBackColor = 0x00FFFFFF;

std::string Hex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

std::string CodePointText(const std::string& utf8)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", FirstCodePoint(utf8));
    return buf;
}

/// A field of the manifest, quoted where CSV needs it.
std::string Csv(const std::string& field)
{
    if (field.find_first_of(",\"\n\r") == std::string::npos)
        return field;
    std::string out = "\"";
    for (char c : field)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

/// The distinct Characters of the list in first-seen order, read the way the window's
/// first phase reads them.
std::vector<std::string> CollectCharacters(crt::Stream* list, bool allCharacters)
{
    TStringList charList;
    charList.SetCaseSensitive(true);
    char line[engine::kLineBufferSize];
    char character[engine::kCharacterBufferSize];
    for (;;) {
        const auto outcome = engine::ReadListStep(list, allCharacters, line, character);
        if (outcome == engine::ReadOutcome::End)
            break;
        if (outcome == engine::ReadOutcome::Character && charList.IndexOf(character) < 0)
            charList.Add(character);
    }
    std::vector<std::string> out;
    for (int i = 0; i < charList.Count(); ++i)
        out.push_back(charList.Strings(i));
    return out;
}

/// The Characters as the window's third phase takes them back from its work file:
/// each written as a text line, then read again with the line rules. A lone lead byte
/// comes back with the LF that follows it.
std::vector<std::string> ThroughWorkFile(const std::vector<std::string>& characters)
{
    std::string work;
    for (const std::string& c : characters)
        work += c + "\n";
    std::unique_ptr<crt::Stream, int (*)(crt::Stream*)> stream(crt::OpenMemory(std::move(work), "rt"), crt::fclose);
    std::vector<std::string> out;
    char line[engine::kLineBufferSize];
    char character[engine::kCharacterBufferSize];
    while (crt::fgets(line, sizeof line, stream.get()) != nullptr) {
        if (engine::GetFirstChar(character, sizeof character, line, sizeof line) && !engine::IsFullWidthSpace(character))
            out.emplace_back(character);
    }
    return out;
}

/// The off-screen surface the characters are drawn on, made as the window makes its own.
class Surface {
public:
    Surface()
    {
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, kSurfaceWidth, kSurfaceHeight);
        ReleaseDC(nullptr, screen);
        SelectObject(dc_, bitmap_);
        canvas_.SetHandle(dc_);
    }
    ~Surface()
    {
        canvas_.SetHandle(nullptr);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    bool Valid() const { return dc_ != nullptr && bitmap_ != nullptr; }

    /// Draws `character` in `font` and scans it, as the window's ExportGlyph does; also
    /// asks the font whether it has the glyph and, when `measure`, its advance.
    std::optional<engine::GlyphCapture> Capture(TFont& font, bool vertical, const std::string& character, bool measure)
    {
        HGDIOBJ previous = SelectObject(canvas_.Handle(), font.Handle());
        const RECT rect {0, 0, kSurfaceWidth, kSurfaceHeight};
        canvas_.Brush().SetColor(static_cast<TColor>(kBackColor));
        canvas_.FillRect(rect);
        auto capture = engine::CaptureGlyph(canvas_.Handle(), vertical, character, {0, 0, kSurfaceWidth, kBackColor});
        if (capture) {
            missing_ = GlyphMissing(character);
            advance_ = measure ? Advance(character) : 0;
        }
        SelectObject(canvas_.Handle(), previous);
        return capture;
    }

    bool LastMissing() const { return missing_; }
    int LastAdvance() const { return advance_; }

private:
    bool GlyphMissing(const std::string& character)
    {
        WORD index[2] = {0, 0};
        const int n = static_cast<int>(character.size());
        return GetGlyphIndicesA(dc_, character.c_str(), n, index, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR
            || index[0] == 0xFFFF;
    }

    int Advance(const std::string& character)
    {
        SIZE size {0, 0};
        GetTextExtentPoint32A(dc_, character.c_str(), static_cast<int>(character.size()), &size);
        return size.cx;
    }

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    TCanvas canvas_;
    bool missing_ = false;
    int advance_ = 0;
};

struct Counts {
    int written = 0; ///< or, in a dry run, that would be written
    int noInk = 0;
    int missing = 0;
    int unnamed = 0;
    int failed = 0;
};

} // namespace

int ListFonts(std::ostream& out)
{
    for (const std::string& name : FontCatalog::Installed().ListedNames())
        out << name << '\n';
    return kExitOk;
}

int RunExport(const Config& config, std::ostream& out, std::ostream& err, bool progress)
{
    std::ifstream listIn(config.list, std::ios::binary);
    if (!listIn || DirectoryExists(config.list)) {
        err << "inkcast-export: cannot read the list file \"" << config.list << "\": "
            << (DirectoryExists(config.list) ? "it is a folder" : std::strerror(errno)) << ". Check the path.\n";
        return kExitUsage;
    }
    const std::string raw((std::istreambuf_iterator<char>(listIn)), std::istreambuf_iterator<char>());
    if (!config.output.empty() && !DirectoryExists(config.output)) {
        err << "inkcast-export: the output folder \"" << config.output
            << "\" does not exist. Create it, or choose another with -o.\n";
        return kExitUsage;
    }
    if (!FontCatalog::Installed().Installed(config.face)) {
        err << "inkcast-export: no installed face is named \"" << config.face
            << "\". See inkcast-export --list-fonts for the faces.\n";
        return kExitUsage;
    }
    std::string decodeError;
    const auto text = DecodeList(raw, config.encoding, decodeError);
    if (!text) {
        err << "inkcast-export: " << config.list << ": " << decodeError << ".\n";
        return kExitUsage;
    }
    for (const DroppedCharacter& d : text->dropped) {
        err << config.list << ":" << d.line << ":" << d.column << ": " << d.character << " ("
            << CodePointText(d.character) << ") has no form in code page " << GetACP() << "; left out\n";
    }

    std::unique_ptr<crt::Stream, int (*)(crt::Stream*)> list(
        text->encoding == "ansi" ? crt::fopen(config.list.c_str(), "rt") : crt::OpenMemory(text->ansi, "rt"), crt::fclose);
    if (!list) {
        err << "inkcast-export: cannot read the list file \"" << config.list << "\": " << std::strerror(errno) << ".\n";
        return kExitUsage;
    }
    const std::vector<std::string> characters = ThroughWorkFile(CollectCharacters(list.get(), config.allCharacters));

    std::ofstream manifestFile;
    std::ostream* manifest = nullptr;
    if (!config.manifest.empty()) {
        if (config.manifest == "-") {
            manifest = &out;
        } else {
            manifestFile.open(config.manifest, std::ios::binary | std::ios::trunc);
            if (!manifestFile) {
                err << "inkcast-export: cannot write the manifest \"" << config.manifest << "\": " << std::strerror(errno)
                    << ".\n";
                return kExitUsage;
            }
            manifest = &manifestFile;
        }
        *manifest << "file,character,code_point,bytes,left,width,height,ascent,descent,advance,missing\n";
    }

    TFont font;
    font.SetName(config.face);
    if (config.pixels > 0)
        font.SetHeight(-config.pixels);
    else
        font.SetSize(config.size);
    font.SetStyle((config.bold ? TFontStyles {fsBold} : 0u) | (config.italic ? TFontStyles {fsItalic} : 0u));
    font.SetCharset(SHIFTJIS_CHARSET);
    font.SetQuality(config.render == "desktop" ? fqDesktop
                        : config.antialias == "on" ? fqAntialiased
                        : config.antialias == "off" ? fqNonAntialiased
                                                    : fqDefault);
    const bool vertical = !config.face.empty() && config.face[0] == '@';

    Surface surface;
    if (!surface.Valid() || font.Handle() == nullptr) {
        err << "inkcast-export: cannot make the drawing surface or the font \"" << config.face << "\".\n";
        return kExitUsage;
    }

    Counts counts;
    ProgressMeter meter(err, static_cast<int>(characters.size()), progress && !config.quiet);
    for (const std::string& character : characters) {
        meter.Step();
        const auto capture = surface.Capture(font, vertical, character, manifest != nullptr);
        if (!capture || !capture->crop) {
            ++counts.noInk;
            continue;
        }
        const bool missing = surface.LastMissing();
        if (missing) {
            ++counts.missing;
            if (config.skipMissing)
                continue;
        }
        const auto path = engine::GlyphFilePath(config.output, config.list, character);
        const std::string shown = AnsiToUtf8(character).value_or("");
        if (!path) {
            ++counts.unnamed;
            meter.Message("inkcast-export: no file name can be made for the character " + Hex(character)
                          + " (bytes in hex); passed over\n");
            continue;
        }
        const engine::GlyphCrop& crop = *capture->crop;
        if (config.dryRun) {
            out << *path << '\t' << shown << '\t' << CodePointText(shown) << '\n';
            ++counts.written;
        } else {
            const auto bytes = engine::BuildBitmapFile(capture->pixels, crop, kBackColor);
            const std::error_code error = bytes ? engine::WriteWholeFile(*path, *bytes)
                                                : std::make_error_code(std::errc::not_enough_memory);
            if (error) {
                ++counts.failed;
                meter.Message("inkcast-export: cannot write \"" + *path + "\": " + error.message() + "\n");
                continue;
            }
            ++counts.written;
        }
        if (manifest != nullptr) {
            const TEXTMETRICA& m = capture->metrics;
            *manifest << Csv(*path) << ',' << Csv(shown) << ',' << CodePointText(shown) << ',' << Hex(character) << ','
                      << crop.left << ',' << crop.width << ',' << crop.height << ',' << m.tmAscent << ','
                      << m.tmDescent << ',' << surface.LastAdvance() << ',' << (missing ? "yes" : "no") << '\n';
        }
    }
    meter.Finish();
    if (manifestFile.is_open()) {
        manifestFile.close();
        if (!manifestFile) {
            err << "inkcast-export: cannot write the manifest \"" << config.manifest << "\".\n";
            ++counts.failed;
        }
    }

    if (!config.quiet) {
        err << (config.dryRun ? "files to write: " : "files written: ") << counts.written << "; no ink: " << counts.noInk
            << "; lacking from the face: " << counts.missing << (config.skipMissing ? " (skipped)" : "")
            << "; no file name: " << counts.unnamed << "; failed: " << counts.failed << '\n';
    }
    return counts.failed > 0 ? kExitWriteFailed : kExitOk;
}

} // namespace cli
