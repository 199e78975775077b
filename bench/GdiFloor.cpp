// The floor that inkcast-export.exe is measured against on Windows: the system's GDI draws
// each character of a list with TextOutW on a 32-bit DIB section in a memory DC, in the
// font inkcast-export asks for (the face, -PIXELS as its height, Shift JIS, default
// quality), the DIB's bits are scanned for the ink columns over the cell height
// (tmHeight), and those columns are written as a 24-bit BMP with one CreateFileW,
// WriteFile and CloseHandle: no engine code, no whole-file care, no report. The files
// hold what inkcast-export's default BMP files hold, so that both write the same bytes.
// Prints glyphs per second.
//
// Usage: inkcast_gdi_floor FACE PIXELS LIST OUTPUT-FOLDER
// LIST is CP932 text (UTF-8 after a byte-order mark), one character a line; FACE and the
// paths are in the ANSI code page. Each file is named after the character's code point in
// decimal.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

/// The characters of a list, one a line, each as its UTF-16 units: CP932 text, or UTF-8
/// when it begins with UTF-8's byte-order mark.
std::vector<std::wstring> ReadList(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    UINT codePage = 932;
    if (raw.rfind("\xEF\xBB\xBF", 0) == 0) {
        raw.erase(0, 3);
        codePage = CP_UTF8;
    }
    std::wstring wide(raw.size(), L'\0');
    wide.resize(static_cast<std::size_t>(
        MultiByteToWideChar(codePage, 0, raw.data(), static_cast<int>(raw.size()), wide.data(), static_cast<int>(wide.size()))));
    std::vector<std::wstring> out;
    std::wstring line;
    for (const wchar_t c : wide) {
        if (c != L'\n' && c != L'\r') {
            line += c;
        } else if (!line.empty()) {
            out.push_back(line);
            line.clear();
        }
    }
    if (!line.empty())
        out.push_back(line);
    return out;
}

std::wstring Wide(const char* text)
{
    std::wstring wide(std::strlen(text), L'\0');
    wide.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), static_cast<int>(wide.size()) + 1) - 1));
    return wide;
}

unsigned CodePointOf(const std::wstring& units)
{
    if (units.size() >= 2 && units[0] >= 0xD800 && units[0] < 0xDC00)
        return 0x10000 + ((static_cast<unsigned>(units[0]) - 0xD800) << 10) + (static_cast<unsigned>(units[1]) - 0xDC00);
    return units[0];
}

void Put32(std::vector<unsigned char>& b, std::size_t at, unsigned v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s FACE PIXELS LIST OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const int pixels = std::atoi(argv[2]);
    const std::vector<std::wstring> characters = ReadList(argv[3]);
    const std::wstring folder = Wide(argv[4]);
    const auto start = std::chrono::steady_clock::now();

    LOGFONTA lf{};
    lf.lfHeight = -pixels;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfQuality = DEFAULT_QUALITY;
    std::strncpy(lf.lfFaceName, argv[1], LF_FACESIZE - 1);
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontIndirectA(&lf);
    if (dc == nullptr || font == nullptr || SelectObject(dc, font) == nullptr) {
        std::fprintf(stderr, "cannot make the font %s\n", argv[1]);
        return 2;
    }
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // Room for a glyph's overhang either side of its pen position.
    const int height = metrics.tmHeight;
    const int width = 3 * metrics.tmMaxCharWidth + 2;
    const int pen = metrics.tmMaxCharWidth + 1;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP surface = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (surface == nullptr) {
        std::fprintf(stderr, "cannot make a %dx%d surface\n", width, height);
        return 2;
    }
    SelectObject(dc, surface);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    auto* const surfacePixels = static_cast<DWORD*>(bits);
    constexpr DWORD kWhite = 0x00FFFFFF;

    int written = 0;
    for (const std::wstring& c : characters) {
        std::fill(surfacePixels, surfacePixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kWhite);
        TextOutW(dc, pen, 0, c.data(), static_cast<int>(c.size()));
        GdiFlush();
        int left = width, right = -1;
        for (int y = 0; y < height; ++y) {
            const DWORD* row = surfacePixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
            for (int x = 0; x < width; ++x) {
                if ((row[x] & kWhite) != kWhite) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        if (right < left)
            continue;
        const int columns = right - left + 1;
        const std::size_t stride = (3 * static_cast<std::size_t>(columns) + 3) & ~std::size_t {3};
        std::vector<unsigned char> file(54 + stride * static_cast<std::size_t>(height), 0);
        file[0] = 'B';
        file[1] = 'M';
        Put32(file, 2, static_cast<unsigned>(file.size()));
        Put32(file, 10, 54);
        Put32(file, 14, 40);
        Put32(file, 18, static_cast<unsigned>(columns));
        Put32(file, 22, static_cast<unsigned>(height));
        file[26] = 1;
        file[28] = 24;
        for (int y = 0; y < height; ++y) {
            const DWORD* source = surfacePixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + left;
            unsigned char* row = file.data() + 54 + stride * static_cast<std::size_t>(height - 1 - y);
            for (int x = 0; x < columns; ++x) {
                row[3 * x] = static_cast<unsigned char>(source[x]);
                row[3 * x + 1] = static_cast<unsigned char>(source[x] >> 8);
                row[3 * x + 2] = static_cast<unsigned char>(source[x] >> 16);
            }
        }
        const std::wstring path = folder + L"\\" + std::to_wstring(CodePointOf(c)) + L".bmp";
        HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out == INVALID_HANDLE_VALUE)
            continue;
        DWORD done = 0;
        if (WriteFile(out, file.data(), static_cast<DWORD>(file.size()), &done, nullptr) && done == file.size())
            ++written;
        CloseHandle(out);
    }
    DeleteObject(surface);
    DeleteDC(dc);
    DeleteObject(font);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d files in %.3f s: %.0f glyphs/s\n", written, seconds, written / seconds);
    return 0;
}
