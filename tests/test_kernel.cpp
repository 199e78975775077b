#include "Kernel.h"
#include "MessageBox.h"
#include "TempDir.h"
#include "Unprivileged.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

TEST(TempFile, CreatesUniqueEmptyFilesWithPrefixAndHexNumber)
{
    TempDir dir;
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        char buf[1024];
        UINT n = GetTempFileNameA(dir.Path().c_str(), "kwxyz", 0, buf, sizeof buf);
        ASSERT_NE(n, 0u);
        const std::filesystem::path p(buf);
        EXPECT_EQ(p.parent_path(), dir.Path());
        EXPECT_EQ(p.filename().string().substr(0, 3), "kwx");
        EXPECT_EQ(p.extension(), ".tmp");
        EXPECT_TRUE(std::filesystem::is_regular_file(p));
        EXPECT_EQ(std::filesystem::file_size(p), 0u);
        names.insert(buf);
    }
    EXPECT_EQ(names.size(), 50u);
}

TEST(TempFile, FailsCleanlyWhereNoFileCanBeMade)
{
    TempDir dir;
    char buf[1024] = "junk";
    EXPECT_EQ(GetTempFileNameA((dir / "missing").c_str(), "kw", 0, buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "");
    char tiny[8] = "junk";
    EXPECT_EQ(GetTempFileNameA(dir.Path().c_str(), "kw", 0, tiny, sizeof tiny), 0u);
    EXPECT_STREQ(tiny, "");
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(TempFile, NoFileInAReadOnlyFolder)
{
    INKCAST_UNPRIVILEGED_ONLY();
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0500);
    char buf[1024] = "junk";
    EXPECT_EQ(GetTempFileNameA(dir.Path().c_str(), "kw", 0, buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "");
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(DeleteFile, RemovesFilesOnly)
{
    TempDir dir;
    WriteBytes(dir / "f", "x");
    EXPECT_TRUE(DeleteFileA((dir / "f").c_str()));
    EXPECT_FALSE(std::filesystem::exists(dir / "f"));
    EXPECT_FALSE(DeleteFileA((dir / "f").c_str()));
    EXPECT_FALSE(DeleteFileA(dir.Path().c_str()));
    EXPECT_TRUE(std::filesystem::exists(dir.Path()));
}

TEST(MessageBoxHook, PresenterSeesOwnerTextCaptionAndStyle)
{
    struct Shown {
        HWND owner;
        std::string text, caption;
        UINT type;
    } shown {};
    auto previous = SetMessageBoxPresenter([&](HWND o, const std::string& t, const std::string& c, UINT ty) {
        shown = {o, t, c, ty};
        return IDOK;
    });
    int owner = 0;
    EXPECT_EQ(MessageBoxA(&owner, "処理が完了しました", "Inkcast", MB_OK), IDOK);
    EXPECT_EQ(shown.owner, &owner);
    EXPECT_EQ(shown.text, "処理が完了しました");
    EXPECT_EQ(shown.caption, "Inkcast");
    EXPECT_EQ(shown.type, MB_OK);
    SetMessageBoxPresenter(previous);
}
