// The system's services under the engine and inkcast-export, through their shared
// headers: what holds for every system they are built for.
#include "FileFacts.h"
#include "FileWriter.h"
#include "InputFile.h"
#include "TempDir.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using platform::FileKind;
using platform::InputFile;

namespace {

/// `path` as the services take it: UTF-8.
std::string Utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

/// All that `file` gives from where it is, read `block` bytes at a time.
std::string ReadAll(InputFile& file, std::size_t block)
{
    std::string all;
    std::vector<char> buffer(block);
    for (std::ptrdiff_t got; (got = file.Read(buffer.data(), buffer.size())) > 0;)
        all.append(buffer.data(), static_cast<std::size_t>(got));
    return all;
}

} // namespace

TEST(FileFacts, APathIsAFileAFolderOrNothingWithTheReason)
{
    TempDir dir;
    WriteBytes(dir / "list.txt", "a\r\n");
    std::filesystem::create_directory(dir.Path() / "folder");
    const struct {
        std::string path;
        std::optional<FileKind> kind;
    } cases[] = {
        {dir / "list.txt", FileKind::Regular},
        {dir / "folder", FileKind::Folder},
        {dir / "folder/", FileKind::Folder},
        {dir / "missing.txt", std::nullopt},
        {dir / "missing/list.txt", std::nullopt},
    };
    for (const auto& c : cases) {
        std::error_code error;
        EXPECT_EQ(platform::KindOfFile(c.path, error), c.kind) << c.path;
        EXPECT_EQ(static_cast<bool>(error), !c.kind) << c.path;
        if (!c.kind) {
            EXPECT_EQ(error, std::errc::no_such_file_or_directory) << c.path;
        }
    }
}

TEST(InputFile, AFileIsReadInBlocksFromWhereItWasSought)
{
    TempDir dir;
    WriteBytes(dir / "list.txt", "0123456789");
    const std::unique_ptr<InputFile> file = InputFile::Open(dir / "list.txt");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->RegularSize(), 10);
    EXPECT_TRUE(file->Ready());
    EXPECT_EQ(file->Position(), 0);
    EXPECT_EQ(ReadAll(*file, 4), "0123456789");
    EXPECT_EQ(file->Position(), 10);
    ASSERT_TRUE(file->Seek(3));
    EXPECT_EQ(ReadAll(*file, 3), "3456789");

    errno = 0;
    EXPECT_FALSE(InputFile::Open(dir / "missing.txt"));
    EXPECT_EQ(errno, ENOENT);
}

// Names beyond ASCII and longer than the classic limit of a path on some systems (260
// characters) are written, replaced, looked at and read like any other. The folder
// stays within that limit, so that the test's own listing of it can read it anywhere.
TEST(SystemFiles, ALongNameBeyondAsciiIsWrittenReplacedAndRead)
{
    TempDir dir;
    std::filesystem::path folder = dir.Path();
    for (int i = 0; i < 4; ++i)
        folder /= std::u8string(u8"フォルダー-") + std::u8string(30, u8'x');
    std::filesystem::create_directories(folder);
    const std::filesystem::path name = folder / (std::u8string(u8"字形-") + std::u8string(120, u8'x') + u8".bmp");
    ASSERT_GT(name.u16string().size(), 260u);
    const std::string path = Utf8(name);

    for (const std::string bytes : {"BM a first file", "BM the second"}) {
        ASSERT_FALSE(engine::WriteWholeFile(path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())));
        std::error_code error;
        EXPECT_EQ(platform::KindOfFile(path, error), FileKind::Regular);
        const std::unique_ptr<InputFile> file = InputFile::Open(path);
        ASSERT_TRUE(file);
        EXPECT_EQ(ReadAll(*file, 64), bytes);
    }
    // The one file there has the name asked for, and no temporary file is left.
    std::vector<std::filesystem::path> names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector{name.filename()});
}
