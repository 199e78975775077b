/*
 * Checks the Win32-style file and message-box calls as they behave on a POSIX system.
 * GetTempFileNameA must make unique empty files, and must fail without leaving a file behind.
 * DeleteFileA must refuse folders. The Hold/OpenToDelete pair must let a work file be deleted only
 * once no descriptor and no living process still holds it. MessageBoxA must pass its arguments to
 * whatever presenter is set. Each test works in its own TempDir, and tests that need an
 * unprivileged user or root skip themselves otherwise.
 */
#include "Kernel.h"
#include "MessageBox.h"
#include "TempDir.h"
#include "Unprivileged.h"
#include "WorkFileHolds.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <csignal>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(TempFile, CreatesUniqueEmptyFilesWithPrefixAndHexNumber)
{
    TempDir dir;
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        char buf[1024];
        // With a unique number of 0, each call must create a new file. Only the first three prefix
        // characters are checked, so "kwxyz" must give a name that starts "kwx" and ends ".tmp".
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
    // Fifty distinct names show that no name is reused while the earlier files still exist.
    EXPECT_EQ(names.size(), 50u);
}

TEST(TempFile, FailsCleanlyWhereNoFileCanBeMade)
{
    TempDir dir;
    // The buffer starts as "junk" so the test can see that a failed call leaves it as an empty
    // string.
    char buf[1024] = "junk";
    EXPECT_EQ(GetTempFileNameA((dir / "missing").c_str(), "kw", 0, buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "");
    // Eight bytes cannot hold the folder path plus a file name, so the call must fail rather than
    // cut the name short, and must create nothing.
    char tiny[8] = "junk";
    EXPECT_EQ(GetTempFileNameA(dir.Path().c_str(), "kw", 0, tiny, sizeof tiny), 0u);
    EXPECT_STREQ(tiny, "");
    // Neither failure above may leave a file behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(TempFile, NoFileInAReadOnlyFolder)
{
    // Root ignores permission bits, so the 0500 mode set next would not stop it from creating a
    // file.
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
    // A second delete of the same name fails because the file is gone, and a folder is refused
    // even though the path exists.
    EXPECT_FALSE(DeleteFileA((dir / "f").c_str()));
    EXPECT_FALSE(DeleteFileA(dir.Path().c_str()));
    EXPECT_TRUE(std::filesystem::exists(dir.Path()));
}



TEST(SharedFile, AFileHeldOpenCannotBeOpenedToBeDeleted)
{
    TempDir dir;
    const std::string path = dir / "kw1.tmp";
    WriteBytes(path, "x");
    // Held through two descriptors of this process: opening to delete waits for both.
    const HANDLE first = Hold(path);
    const HANDLE second = Hold(path);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    EXPECT_EQ(OpenToDelete(path), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(first));
    // One remaining descriptor is still enough to refuse the open for deletion.
    EXPECT_EQ(OpenToDelete(path), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_TRUE(std::filesystem::exists(path));

    // Opened to be deleted, it shares with no one, and goes when closed.
    const HANDLE last = OpenToDelete(path);
    ASSERT_NE(last, INVALID_HANDLE_VALUE);
    // While the file is open to be deleted, a new Hold is refused too.
    EXPECT_EQ(Hold(path), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(last));
    // Closing the delete handle is what removes the file.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(SharedFile, AHoldEndsWithTheProcessThatHeldIt)
{
    TempDir dir;
    const std::string path = dir / "kw2.tmp";
    WriteBytes(path, "x");
    // The pipe makes the parent wait until the child's Hold has been tried, so the parent never
    // checks before the hold exists.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool held = Hold(path) != INVALID_HANDLE_VALUE;
        const char answer = held ? 'y' : 'n';
        static_cast<void>(::write(ready[1], &answer, 1));
        // The child never exits by itself, so its hold lasts until the parent kills it.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(answer, 'y');
    EXPECT_EQ(OpenToDelete(path), INVALID_HANDLE_VALUE) << "held by a living process";
    ::kill(child, SIGKILL);
    // Reaping the child ensures its descriptors are closed before OpenToDelete is tried again.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const HANDLE file = OpenToDelete(path);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "left by a killed process";
    CloseHandle(file);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(SharedFile, OnlyARegularFileItsNameStillNamesIsOpenedOrDeleted)
{
    TempDir dir;
    WriteBytes(dir / "file", "x");
    // A symlink, a FIFO and a folder each stand beside the regular file, and each must be refused
    // by both calls.
    std::filesystem::create_symlink(dir / "file", dir / "link");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    for (const char* name : {"missing", "link", "fifo", "folder"}) {
        EXPECT_EQ(Hold(dir / name), INVALID_HANDLE_VALUE) << name;
        EXPECT_EQ(OpenToDelete(dir / name), INVALID_HANDLE_VALUE) << name;
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "file"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));

    // A file that took the name meanwhile is not the one opened: it stays.
    const HANDLE file = OpenToDelete(dir / "file");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    WriteBytes(dir / "other", "y");
    // The rename replaces the name while the handle is still open. Closing the handle must not
    // remove the file that now has the name, so its content stays "y".
    std::filesystem::rename(dir / "other", dir / "file");
    CloseHandle(file);
    EXPECT_EQ(ReadBytes(dir / "file"), "y");
}

TEST(SharedFile, AnotherUsersFileIsNeverOpenedToBeDeleted)
{
    // Root could delete it; a sweep of abandoned work files in /tmp must not.
    TempDir dir;
    WriteBytes(dir / "kw1A.tmp", "x");
    // Only root can give a file to another user, so the test skips unless the chown succeeds.
    if (::geteuid() != 0 || ::chown((dir / "kw1A.tmp").c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    EXPECT_EQ(OpenToDelete(dir / "kw1A.tmp"), INVALID_HANDLE_VALUE);
    const HANDLE held = Hold(dir / "kw1A.tmp");
    // Holding another user's file still works; only opening it to be deleted is refused.
    EXPECT_NE(held, INVALID_HANDLE_VALUE);
    CloseHandle(held);
    EXPECT_TRUE(std::filesystem::exists(dir / "kw1A.tmp"));
}

TEST(MessageBoxHook, PresenterSeesOwnerTextCaptionAndStyle)
{
    // Records the arguments of the last call the presenter received.
    struct Shown {
        HWND owner;
        std::string text, caption;
        UINT type;
    } shown {};
    // The previous presenter is kept and restored at the end, so later tests see it again.
    auto previous = SetMessageBoxPresenter([&](HWND o, const std::string& t, const std::string& c, UINT ty) {
        shown = {o, t, c, ty};
        return IDOK;
    });
    // The address of a local int serves as the owner; the presenter must receive that same
    // pointer.
    int owner = 0;
    // Multibyte text and caption must reach the presenter byte for byte.
    EXPECT_EQ(MessageBoxA(&owner, "処理が完了しました", "Inkcast", MB_OK), IDOK);
    EXPECT_EQ(shown.owner, &owner);
    EXPECT_EQ(shown.text, "処理が完了しました");
    EXPECT_EQ(shown.caption, "Inkcast");
    EXPECT_EQ(shown.type, MB_OK);
    SetMessageBoxPresenter(previous);
}
