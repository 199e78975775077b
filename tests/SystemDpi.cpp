// Prints the screen's pixels per inch as the system has it set, as a program aware of the
// display's scaling sees it (one that is not is told 96 where Windows scales for it).

#include <cstdio>
#include <windows.h>

int main()
{
    SetProcessDPIAware();
    HDC screen = GetDC(nullptr);
    std::printf("%d\n", GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
    return 0;
}
