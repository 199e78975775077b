// The window job's work file on Windows, through the kernel services that take UTF-8
// names, in the tests' Wine prefix (ANSI code page 932): a folder whose name is Japanese,
// and Korean, which code page 932 cannot write at all, is named as the program names it.

#include "Kernel.h"
#include "TempDir.h"
#include "WorkFileHolds.h"

#include <filesystem>
#include <iterator>
#include <gtest/gtest.h>
#include <string>

namespace {

/// A folder with a name beyond the ANSI code page, in a fresh folder of the test.
class WorkFolder : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directory(PathOfUtf8(folder_)); }

    TempDir dir_;
    const std::string folder_ = dir_.Utf8() + "\\作業フォルダ-한글";
};

} // namespace

TEST_F(WorkFolder, TheTemporaryFileIsMadeInTheFolderItsUtf8NameNames)
{
    // The folder as named, and as the job names it, its path's folder part ending in "\".
    char name[1024] = "junk";
    for (const std::string& folder : {folder_, folder_ + "\\"}) {
        const UINT number = GetTempFileNameA(folder.c_str(), "kw", 0, name, sizeof name);
        ASSERT_NE(number, 0u) << folder;
        const std::string made = name;
        ASSERT_EQ(made.substr(0, folder_.size() + 1), folder_ + "\\");
        // "kw", the number in hex ("%X" on Windows, "%x" under Wine), ".tmp".
        const std::string file = made.substr(folder_.size() + 1);
        ASSERT_GT(file.size(), 6u);
        EXPECT_EQ(file.substr(0, 2), "kw");
        EXPECT_EQ(file.substr(file.size() - 4), ".tmp");
        EXPECT_EQ(std::stoul(file.substr(2, file.size() - 6), nullptr, 16), number);
        // The sweep of abandoned work files knows it for one, whatever the case.
        EXPECT_TRUE(IsTempFileName(file, "kw")) << file;
        EXPECT_TRUE(std::filesystem::is_regular_file(PathOfUtf8(made)));
        EXPECT_EQ(std::filesystem::file_size(PathOfUtf8(made)), 0u);
    }

    // Where the name does not fit the buffer, or the folder is missing, nothing is made.
    char tiny[8] = "junk";
    EXPECT_EQ(GetTempFileNameA(folder_.c_str(), "kw", 0, tiny, sizeof tiny), 0u);
    EXPECT_STREQ(tiny, "");
    EXPECT_EQ(GetTempFileNameA((folder_ + "\\欠けた").c_str(), "kw", 0, name, sizeof name), 0u);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(PathOfUtf8(folder_)), std::filesystem::directory_iterator()), 2);
}

TEST_F(WorkFolder, AHeldFileOutlivesTheSweepOfAbandonedOnesAndGoesOnceLetGo)
{
    char name[1024];
    ASSERT_NE(GetTempFileNameA(folder_.c_str(), "kw", 0, name, sizeof name), 0u);
    const HANDLE hold = Hold(name);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    // A second window's job may hold it beside this one; neither deleting it nor opening
    // it to be deleted gets past the hold.
    const HANDLE second = Hold(name);
    EXPECT_NE(second, INVALID_HANDLE_VALUE);
    CloseHandle(second);
    EXPECT_EQ(OpenToDelete(name), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileA(name));
    EXPECT_TRUE(std::filesystem::exists(PathOfUtf8(name)));

    // Let go, it is abandoned: the sweep's open deletes it on closing, and shares it with
    // no one meanwhile.
    EXPECT_TRUE(CloseHandle(hold));
    const HANDLE sweep = OpenToDelete(name);
    ASSERT_NE(sweep, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Hold(name), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(std::filesystem::exists(PathOfUtf8(name)));
    EXPECT_TRUE(CloseHandle(sweep));
    EXPECT_FALSE(std::filesystem::exists(PathOfUtf8(name)));
}

TEST_F(WorkFolder, DeleteFileRemovesAFileByItsUtf8NameAndNeverAFolder)
{
    const std::string file = folder_ + "\\kw1.tmp";
    WriteBytes(file, "x");
    EXPECT_FALSE(DeleteFileA(folder_.c_str()));
    EXPECT_TRUE(DeleteFileA(file.c_str()));
    EXPECT_FALSE(std::filesystem::exists(PathOfUtf8(file)));
    EXPECT_FALSE(DeleteFileA(file.c_str())) << "already gone";
    EXPECT_TRUE(std::filesystem::is_directory(PathOfUtf8(folder_)));
}

TEST_F(WorkFolder, TheTemporaryFolderAndTheExecutableAreNamedInUtf8)
{
    // The temporary folder is where %TMP% says, as the system gives it.
    wchar_t previous[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"TMP", previous, MAX_PATH);
    ASSERT_LT(length, DWORD{MAX_PATH});
    ASSERT_TRUE(SetEnvironmentVariableW(L"TMP", PathOfUtf8(folder_).c_str()));
    const std::string temporary = UserTempFolder();
    SetEnvironmentVariableW(L"TMP", length == 0 ? nullptr : previous);
    EXPECT_EQ(temporary, folder_ + "\\");

    const std::filesystem::path exe = PathOfUtf8(ExecutablePath());
    EXPECT_TRUE(exe.is_absolute());
    EXPECT_EQ(exe.filename(), "test_workfile.exe");
    EXPECT_TRUE(std::filesystem::is_regular_file(exe));
}
