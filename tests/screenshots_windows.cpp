// Takes the README's pictures of the two windows of Inkcast.exe, as Windows (or Wine, under
// a display such as Xvfb) draws them: run it with the folder to write
// main-window-windows.png and folder-picker-windows.png into. The windows are started as
// the program starts them, with a list and an output folder filled in, and the client
// area of each is read off the screen, as the Linux pictures show it.

#include "Forms.h"
#include "PngFile.h"
#include "Startup.h"
#include "StdCtrls.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Utf8Path.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

namespace {

/// Lets the windows draw themselves for a while.
void Settle()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    while (std::chrono::steady_clock::now() < until) {
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

/// Reads the client area of `window` off the screen into the PNG file `path`.
bool Capture(HWND window, const std::string& path)
{
    RECT rect {};
    GetClientRect(window, &rect);
    POINT origin {0, 0};
    ClientToScreen(window, &origin);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    // The DIB's rows are blue, green, red and padded to four bytes; PNG wants red first.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t {3};
    std::vector<std::uint8_t> rgb(stride * static_cast<std::size_t>(height));
    const auto* source = static_cast<const std::uint8_t*>(bits);
    for (std::size_t row = 0; row < static_cast<std::size_t>(height); ++row) {
        for (std::size_t x = row * stride; x < row * stride + static_cast<std::size_t>(width) * 3; x += 3) {
            rgb[x] = source[x + 2];
            rgb[x + 1] = source[x + 1];
            rgb[x + 2] = source[x];
        }
    }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    const auto png = engine::EncodePng({width, height, engine::PngColour::Rgb8, rgb.data(), stride});
    if (!png)
        return false;
    std::ofstream out(PathOf(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    return static_cast<bool>(out.flush());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "\\";
    TApplication app(argc, argv);
    StartInkcast();

    Form1->ListFileNameEdit->SetText("C:\\users\\user\\kana.txt");
    Form1->SaveFolderNameEdit->SetText("C:\\windows\\Fonts");
    Form1->Show();
    Settle();
    bool saved = Capture(Form1->Handle(), folder + "main-window-windows.png");
    Form1->SaveFolderButton->Click();
    Settle();
    saved = Capture(Form2->Handle(), folder + "folder-picker-windows.png") && saved;
    if (!saved)
        std::fprintf(stderr, "%s: the pictures could not be written\n", argv[0]);
    Application->DestroyForms();
    return saved ? 0 : 1;
}
