// The window program's resources (res/Inkcast.rc.in), carried by this test program as by
// Inkcast.exe, read back through the system's own calls: the version record, the icon
// and what the manifest asks of the system.

#include "Resources.h"

#include <windows.h>

#include <cstdio>
#include <iterator>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

/// This program's version record, as a program that looks at the file reads it.
std::vector<char> VersionRecord()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return {};
    std::vector<char> record(GetFileVersionInfoSizeW(path, nullptr));
    if (record.empty() || !GetFileVersionInfoW(path, 0, static_cast<DWORD>(record.size()), record.data()))
        return {};
    return record;
}

/// The string `name` of the record's Japanese block; nothing when it has none.
std::optional<std::wstring> VersionString(std::vector<char>& record, const std::wstring& name)
{
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(record.data(), (L"\\StringFileInfo\\041103A4\\" + name).c_str(), &value, &length))
        return std::nullopt;
    // The length counts the terminating NUL where there is one.
    const wchar_t* text = static_cast<const wchar_t*>(value);
    return std::wstring(text, length > 0 && text[length - 1] == L'\0' ? length - 1 : length);
}

} // namespace

TEST(VersionRecord, IsJapaneseWithTheProjectsVersionAndTheOriginalNameOnly)
{
    std::vector<char> record = VersionRecord();
    ASSERT_FALSE(record.empty());

    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const VS_FIXEDFILEINFO& fixed = *static_cast<const VS_FIXEDFILEINFO*>(value);
    unsigned parts[4] = {};
    ASSERT_EQ(std::sscanf(kVersion, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]), 4);
    EXPECT_EQ(fixed.dwFileVersionMS, parts[0] << 16 | parts[1]);
    EXPECT_EQ(fixed.dwFileVersionLS, parts[2] << 16 | parts[3]);
    EXPECT_EQ(fixed.dwProductVersionMS, fixed.dwFileVersionMS);
    EXPECT_EQ(fixed.dwProductVersionLS, fixed.dwFileVersionLS);
    EXPECT_EQ(fixed.dwFileType, DWORD{VFT_APP});

    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 4u);
    const WORD* translation = static_cast<const WORD*>(value);
    EXPECT_EQ(translation[0], 0x0411) << "Japanese";
    EXPECT_EQ(translation[1], 932) << "code page 932";

    const std::wstring version(kVersion, kVersion + std::char_traits<char>::length(kVersion));
    const struct {
        const wchar_t* name;
        std::wstring value;
    } strings[] = {
        {L"FileVersion", version}, {L"ProductVersion", version}, {L"OriginalFilename", L"Inkcast.exe"},
        {L"CompanyName", L""},     {L"FileDescription", L""},    {L"InternalName", L""},
        {L"LegalCopyright", L""},  {L"ProductName", L""},
    };
    for (const auto& s : strings)
        EXPECT_EQ(VersionString(record, s.name), s.value) << "\"" << std::string(s.name, s.name + wcslen(s.name)) << "\"";
}

TEST(Icon, HasTheSixteenColourPicturesOfSixteenAndThirtyTwoPixels)
{
    const HMODULE module = GetModuleHandleW(nullptr);
    const HRSRC group = FindResourceA(module, kIconImages[0], MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */);
    ASSERT_NE(group, nullptr) << kIconImages[0];
    // The group's directory: 3 words, then 14 bytes a picture (its size, colours, planes,
    // bits a pixel, bytes, resource number).
    const BYTE* directory = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    ASSERT_NE(directory, nullptr);
    ASSERT_EQ(directory[4] | directory[5] << 8, 2) << "pictures";
    for (int i = 0; i < 2; ++i) {
        const BYTE* entry = directory + 6 + 14 * i;
        const int size = 16 << i;
        EXPECT_EQ(entry[0], size);
        EXPECT_EQ(entry[1], size);
        EXPECT_EQ(entry[2], 16) << "colours";
        EXPECT_EQ(entry[6] | entry[7] << 8, 4) << "bits a pixel";

        // And the system loads it at that size, as the window's icon.
        const HICON icon = static_cast<HICON>(LoadImageA(module, kIconImages[0], IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr) << size;
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP mask{};
        GetObjectW(info.hbmMask, sizeof mask, &mask);
        EXPECT_EQ(mask.bmWidth, size);
        DeleteObject(info.hbmMask);
        DeleteObject(info.hbmColor);
        DestroyIcon(icon);
    }
}

TEST(Manifest, AsksForTheCommonControlsOfVersionSixAndNoDpiAwareness)
{
    // The system loads the common controls from their side-by-side assembly of version 6,
    // not the system folder's older ones (Wine's tell their version as 5 either way).
    const HMODULE controls = LoadLibraryW(L"comctl32.dll");
    ASSERT_NE(controls, nullptr);
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(controls, path, MAX_PATH);
    FreeLibrary(controls);
    std::wstring lower(path);
    CharLowerW(lower.data());
    EXPECT_NE(lower.find(L"\\winsxs\\amd64_microsoft.windows.common-controls_6595b64144ccf1df_6."), std::wstring::npos)
        << std::string(lower.begin(), lower.end());

    // Not DPI-aware, as the system reads the setting: Windows scales the window, and the
    // program draws at 96 dpi. (Wine 8 makes every process aware whatever it asks.)
    wchar_t aware[16] = L"";
    SIZE_T length = 0;
    ASSERT_TRUE(QueryActCtxSettingsW(0, nullptr, L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware", aware,
                                     std::size(aware), &length));
    EXPECT_STREQ(aware, L"false");
}
