#include "MessageBox.h"

#include "windows/Win32.h"

#include <utility>

namespace {

MessageBoxPresenter& Presenter()
{
    static MessageBoxPresenter presenter;
    return presenter;
}

} // namespace

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter)
{
    return std::exchange(Presenter(), std::move(presenter));
}

int MessageBoxUtf8(HWND owner, const char* text, const char* caption, UINT type)
{
    if (Presenter())
        return Presenter()(owner, text != nullptr ? text : "", caption != nullptr ? caption : "", type);
    using platform::win32::Utf16Of;
    return ::MessageBoxW(owner, Utf16Of(text != nullptr ? text : "").c_str(), caption != nullptr ? Utf16Of(caption).c_str() : nullptr,
                         type);
}
