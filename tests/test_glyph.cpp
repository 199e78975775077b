/*
 * Checks, with GoogleTest, the steps that turn a character into a glyph file. ScanInk finds the
 * ink box on a drawn surface, and GlyphFilePath names the file from the character under code page
 * 932. WriteWholeFile and PrepareWholeFile put bytes in place through a temporary, and GlyphDrawer
 * draws with a TFont on an OffscreenSurface and hands a DrawnGlyph to one or more GlyphOutputs.
 * OutputList splits handing over into PrepareEach then Complete, and FoldingFolderFiles and test
 * fakes decide when a name would show another placed file, giving the glyph a code-point name
 * instead. RenderOutlineField turns GGO_NATIVE outline records into a distance field.
 */
#include "BitmapFile.h"
#include "Canvas.h"
#include "CodePage.h"
#include "DistanceField.h"
#include "FileWriter.h"
#include "FoldingFolder.h"
#include "FontCatalog.h"
#include "Gdi.h"
#include "GlyphDrawer.h"
#include "GlyphFiles.h"
#include "GlyphName.h"
#include "GlyphSurface.h"
#include "Graphics.h"
#include "ImageFiles.h"
#include "InkScan.h"
#include "TempDir.h"
#include "Unprivileged.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace engine;

// The area's third value sets the crop height and, doubled, the rows scanned; its fourth value,
// doubled, sets the columns scanned, both from the area's origin and clipped to the surface. In
// "beyond the doubled region", area {0, 0, 4, 5} scans columns 0 to 9 and rows 0 to 7, so (10, 1)
// and (2, 8) are passed over and only (3, 2) makes the crop {3, 0, 1, 4}.
TEST(InkScan, FindsTheInkColumnsInTheDoubledRegion)
{
    struct Case {
        const char* what;
        int surfaceWidth, surfaceHeight;
        // Every point gets RGB(30, 30, 30); all other pixels keep the canvas's starting colour,
        // which the cases treat as the kWhite background.
        std::vector<std::pair<int, int>> ink; // points painted grey-black
        InkScanArea area;
        // Empty when no ink falls in the scanned region; a crop's top is the area's top and its
        // height the area's third value, even past the surface's bottom.
        std::optional<GlyphCrop> expected;
    };
    // "cell taller than the surface": a 10 × 4 surface with area height 30 still gives a crop 30
    // high, because the height comes from the area and not from the rows that exist.
    const std::vector<Case> cases{
        {"ink in column 0", 20, 10, {{0, 3}, {4, 5}}, {0, 0, 4, 5}, GlyphCrop{0, 0, 5, 4}},
        {"one column wide", 20, 10, {{6, 0}, {6, 3}}, {0, 0, 4, 5}, GlyphCrop{6, 0, 1, 4}},
        {"ink in the last column", 20, 10, {{19, 2}}, {0, 0, 4, 10}, GlyphCrop{19, 0, 1, 4}},
        {"wider than the surface", 8, 10, {{0, 1}, {3, 1}, {7, 1}}, {0, 0, 3, 30}, GlyphCrop{0, 0, 8, 3}},
        {"cell taller than the surface", 10, 4, {{2, 3}, {5, 0}}, {0, 0, 30, 5}, GlyphCrop{2, 0, 4, 30}},
        {"ink below the cell widens", 20, 10, {{2, 1}, {9, 7}}, {0, 0, 4, 5}, GlyphCrop{2, 0, 8, 4}},
        {"beyond the doubled region", 20, 10, {{10, 1}, {2, 8}, {3, 2}}, {0, 0, 4, 5}, GlyphCrop{3, 0, 1, 4}},
        {"counted from the origin", 20, 10, {{3, 2}, {5, 8}, {6, 9}}, {2, 1, 4, 5}, GlyphCrop{3, 1, 3, 4}},
        {"each row's ends past the rows before", 20, 10, {{5, 0}, {3, 1}, {8, 2}, {1, 3}, {6, 3}}, {0, 0, 5, 10}, GlyphCrop{1, 0, 8, 5}},
        {"ink first on the right, then the left", 20, 10, {{9, 1}, {2, 3}, {4, 4}}, {0, 0, 5, 10}, GlyphCrop{2, 0, 8, 5}},
        {"no ink", 20, 10, {{15, 1}}, {0, 0, 4, 5}, std::nullopt},
    };
    // A fresh canvas for each case, so ink from one case never reaches the next.
    for (const Case& c : cases) {
        Canvas canvas(c.surfaceWidth, c.surfaceHeight);
        for (auto [x, y] : c.ink)
            canvas.Set(x, y, RGB(30, 30, 30));
        const std::optional<GlyphCrop> crop = ScanInk(canvas.View(), c.area, kWhite);
        // ASSERT ends the test on a mismatch, so the fields below are read only when both sides
        // hold a crop.
        ASSERT_EQ(crop.has_value(), c.expected.has_value()) << c.what;
        if (crop) {
            EXPECT_EQ(crop->left, c.expected->left) << c.what;
            EXPECT_EQ(crop->top, c.expected->top) << c.what;
            EXPECT_EQ(crop->width, c.expected->width) << c.what;
            EXPECT_EQ(crop->height, c.expected->height) << c.what;
        }
    }
}

// Colours one step off white in a single channel still count as ink, so the comparison is exact
// and uses no tolerance.
TEST(InkScan, EveryColourButTheBackgroundIsInk)
{
    for (COLORREF grey : {RGB(254, 255, 255), RGB(255, 255, 254), RGB(255, 254, 255), RGB(0, 0, 0), static_cast<COLORREF>(0x01FFFFFF)}) {
        Canvas canvas(10, 10);
        canvas.Set(4, 4, grey);
        const auto crop = ScanInk(canvas.View(), {0, 0, 5, 5}, kWhite);
        ASSERT_TRUE(crop.has_value()) << std::hex << grey;
        EXPECT_EQ(crop->left, 4);
        EXPECT_EQ(crop->width, 1);
    }
    // The background is whatever colour is given; CLR_INVALID is always background.
    Canvas canvas(4, 4);
    // An empty PixelView has no pixels and so gives no crop, whatever the background.
    EXPECT_FALSE(ScanInk(PixelView{}, {0, 0, 4, 4}, RGB(1, 2, 3)).has_value());
    // With RGB(1, 2, 3) as background, the canvas's own untouched pixels are ink.
    EXPECT_TRUE(ScanInk(canvas.View(), {0, 0, 2, 2}, RGB(1, 2, 3)).has_value());
}

// Sets code page 932 before every test, so the multibyte strings below decode to the characters
// their expected paths show.
class GlyphNameTest : public ::testing::Test {
protected:
    void SetUp() override { SetAnsiCodePage(932); }
};

// Single-byte capitals are doubled (A gives AA.bmp) and lower case is kept as it is. Characters a
// file name cannot hold get words (":" gives colon, "\" gives yen), and two-byte characters whose
// second byte is 0x5C stay whole (表, ソ). A trailing slash on the folder is not doubled. With an
// empty folder the list's own folder is used, and a folder of blanks is used as it stands.
TEST_F(GlyphNameTest, NamesFollowTheTable)
{
    struct Case {
        const char* folder;
        const char* list;
        const char* character;
        const char* path;
    } const cases[] = {
        {"/out", "", "\x82\xa0", "/out/あ.bmp"},
        {"/out", "", "A", "/out/AA.bmp"},
        {"/out", "", "Z", "/out/ZZ.bmp"},
        {"/out", "", "a", "/out/a.bmp"},
        {"/out", "", "@", "/out/@.bmp"},
        {"/out", "", "[", "/out/[.bmp"},
        {"/out", "", "\x95\x5c", "/out/表.bmp"},
        {"/out", "", "\x83\x5c", "/out/ソ.bmp"},
        {"/out", "", "\x82\x60", "/out/Ａ.bmp"},
        {"/out", "", "\x82\x81", "/out/ａ.bmp"},
        {"/out", "", "\xb1", "/out/ｱ.bmp"},
        {"/out", "", ":", "/out/colon.bmp"},
        {"/out", "", "<", "/out/lb.bmp"},
        {"/out", "", ">", "/out/rb.bmp"},
        {"/out", "", "?", "/out/question.bmp"},
        {"/out", "", "\"", "/out/dquote.bmp"},
        {"/out", "", "|", "/out/pipe.bmp"},
        {"/out", "", "%", "/out/percent.bmp"},
        {"/out", "", "*", "/out/asterisk.bmp"},
        {"/out", "", "\\", "/out/yen.bmp"},
        {"/out", "", "/", "/out/slash.bmp"},
        {"/out/", "", "a", "/out/a.bmp"},
        {"出力", "", "a", "出力/a.bmp"},
        {"  ", "/lists/kana.txt", "a", "  /a.bmp"},
        {"", "/lists/kana.txt", "\x82\xa0", "/lists/あ.bmp"},
        {"", "lists/kana.txt", "\x82\xa0", "lists/あ.bmp"},
        {"", "kana.txt", "\x82\xa0", "あ.bmp"},
        {"", "/kana.txt", "A", "/AA.bmp"},
    };
    // Every case must name a file; the ASSERT ends the test before the optional is read when one
    // does not.
    for (const Case& c : cases) {
        const auto path = GlyphFilePath(c.folder, c.list, c.character);
        ASSERT_TRUE(path.has_value()) << c.path;
        EXPECT_EQ(*path, c.path);
    }
}

TEST_F(GlyphNameTest, NoNameForCharactersThatCannotFormOne)
{
    // Refused: the empty string, NUL and other control bytes below 0x20, a lead byte with nothing
    // after it, and byte sequences the naming accepts as no character; 0x7F is still given a name.
    const std::string refused[] = {"", std::string("\x00", 1), "\x01", "\t", "\x1f", "\x82", "\xfd", "\x85\x40"};
    for (const std::string& character : refused)
        EXPECT_FALSE(GlyphFilePath("/out", "", character).has_value()) << testing::PrintToString(character);
    EXPECT_TRUE(GlyphFilePath("/out", "", "\x7f").has_value());
}

// WriteWholeFile answers with an error code that is false on success. Writing over the longer
// "h.bmp" must leave exactly the six new bytes, with no old tail, and the folder must end with
// just the two names and no temporary.
TEST(FileWriter, WritesTheWholeFileAndReplacesAnOldOne)
{
    TempDir dir;
    const std::vector<std::uint8_t> bytes{'B', 'M', 0, 1, 2, 0xFF};
    ASSERT_FALSE(WriteWholeFile(dir / "g.bmp", bytes));
    EXPECT_EQ(ReadBytes(dir / "g.bmp"), std::string("BM\0\1\2\xFF", 6));
    WriteBytes(dir / "h.bmp", "an older and longer file");
    ASSERT_FALSE(WriteWholeFile(dir / "h.bmp", bytes));
    EXPECT_EQ(ReadBytes(dir / "h.bmp"), std::string("BM\0\1\2\xFF", 6));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"g.bmp", "h.bmp"}));
}

// A file already holding the same bytes keeps its inode but gets a newer modification time; files
// with other bytes and a symbolic link are replaced, and the link's target is left as it was.
TEST(FileWriter, AFileThatAlreadyHoldsTheBytesIsKeptWithItsTimeMadeNow)
{
    TempDir dir;
    const std::vector<std::uint8_t> bytes{'B', 'M', 9, 8, 7};
    // lstat looks at a link itself and not at its target, which the S_ISREG check on link.bmp
    // needs; on failure the zeroed struct is returned.
    const auto inodeOf = [](const std::string& path) {
        struct stat status {};
        ::lstat(path.c_str(), &status);
        return status;
    };
    // A folder written before: the same bytes, other bytes, and a link to the same bytes.
    WriteBytes(dir / "first.bmp", "older");
    WriteBytes(dir / "same.bmp", std::string(bytes.begin(), bytes.end()));
    WriteBytes(dir / "other.bmp", "BMxyz");
    WriteBytes(dir / "target", std::string(bytes.begin(), bytes.end()));
    std::filesystem::create_symlink(dir / "target", dir / "link.bmp");
    // The time is pushed into the past so that the later modification time is greater even when
    // the write happens in the same second.
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, (dir / "same.bmp").c_str(), past, 0);
    const auto before = inodeOf(dir / "same.bmp");

    for (const char* name : {"first.bmp", "same.bmp", "other.bmp", "link.bmp"})
        ASSERT_FALSE(WriteWholeFile(dir / name, bytes)) << name;

    const auto after = inodeOf(dir / "same.bmp");
    // The same inode shows the file was kept, not renamed over.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_GT(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    for (const char* name : {"first.bmp", "same.bmp", "other.bmp", "link.bmp"})
        EXPECT_EQ(ReadBytes(dir / name), std::string(bytes.begin(), bytes.end())) << name;
    EXPECT_TRUE(S_ISREG(inodeOf(dir / "link.bmp").st_mode)) << "a link is replaced, never written through";
}

// A missing folder gives no_such_file_or_directory. When the name is taken by a folder, the call
// gives an error, the folder is left, and the folder counted by the directory iterator holds one
// entry, so the temporary was removed.
TEST(FileWriter, AFailureLeavesNoFileBehind)
{
    TempDir dir;
    const std::vector<std::uint8_t> bytes(100, 7);
    EXPECT_EQ(WriteWholeFile(dir / "missing/g.bmp", bytes), std::errc::no_such_file_or_directory);

    // The name is taken by a folder: the rename fails and the temporary file goes.
    std::filesystem::create_directory(dir / "g.bmp");
    EXPECT_TRUE(WriteWholeFile(dir / "g.bmp", bytes));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "g.bmp"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
}

namespace {

/// Every name in `folder`, hidden ones too, sorted.
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    // directory_iterator leaves out "." and "..", but names starting with a dot are listed, so a
    // leftover temporary would show.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted so comparisons do not depend on the order the file system lists entries in.
    std::sort(names.begin(), names.end());
    return names;
}

/// Runs `work` in a child process; its wait status.
int InChild(const std::function<void()>& work)
{
    // The child runs `work` and ends with _exit, so it never returns into the test runner or runs
    // the parent's exit handlers; a child that kills itself shows that in the status.
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

} // namespace

// A prepared file has no name in the folder until Place. Dropping it unplaced leaves the old file,
// and moving it hands the pending write to the new object, so new.bmp is written once. The killed
// child runs no destructors, so the folder staying as it was shows that preparing never adds a
// visible name.
TEST(FileWriter, APreparedFileShowsOnlyOncePlacedAndLeavesNothingWhenNot)
{
    TempDir dir;
    const std::vector<std::uint8_t> bytes{'B', 'M', 1, 2, 3};
    WriteBytes(dir / "old.bmp", "old");
    {
        PreparedFile fresh = PrepareWholeFile(dir / "new.bmp", bytes);
        PreparedFile over = PrepareWholeFile(dir / "old.bmp", bytes);
        EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"old.bmp"}) << "nothing shows before it is placed";
        // `fresh` is left empty by the move; it must neither place nor remove anything when it
        // goes out of scope.
        PreparedFile moved = std::move(fresh);
        // Place gives an error code that is false on success.
        EXPECT_FALSE(moved.Place());
        EXPECT_EQ(ReadBytes(dir / "new.bmp"), "BM\1\2\3");
    } // `over` goes unplaced
    EXPECT_EQ(ReadBytes(dir / "old.bmp"), "old");
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"new.bmp", "old.bmp"}));

    // Killed with files prepared, a process leaves none of them, and the old file whole.
    const int status = InChild([&] {
        PreparedFile a = PrepareWholeFile(dir / "killed.bmp", bytes);
        PreparedFile b = PrepareWholeFile(dir / "old.bmp", bytes);
        ::kill(::getpid(), SIGKILL);
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(ReadBytes(dir / "old.bmp"), "old");
    EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"new.bmp", "old.bmp"}));
}

// RLIMIT_FSIZE of 64 bytes stops a 1000-byte write part way with EFBIG. The old g.bmp must
// survive, and no temporary may remain.
TEST(FileWriter, AWriteCutShortLeavesTheOldFileAndNoOther)
{
    // A limit on the size of files stands in for a full disk: the write stops part way.
    TempDir dir;
    WriteBytes(dir / "g.bmp", "old");
    const int status = InChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const std::error_code error = WriteWholeFile(dir / "g.bmp", std::vector<std::uint8_t>(1000, 7));
        ::_exit(error == std::errc::file_too_large ? 0 : 1);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write fails with EFBIG: " << status;
    EXPECT_EQ(ReadBytes(dir / "g.bmp"), "old");
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"g.bmp"});
}

TEST(FileWriter, AReadOnlyFolderKeepsItsOldFile)
{
    INKCAST_UNPRIVILEGED_ONLY();
    TempDir dir;
    WriteBytes(dir / "old.bmp", "old");
    ::chmod(dir.Path().c_str(), 0500);
    EXPECT_EQ(WriteWholeFile(dir / "old.bmp", std::vector<std::uint8_t>(100, 7)), std::errc::permission_denied);
    EXPECT_EQ(ReadBytes(dir / "old.bmp"), "old");
    // One entry: the old file, and nothing left from the failed attempt.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator()), 1);
}

namespace {

/// The glyph surface of inkcast-export, with the chosen font selected over the canvas's
/// own, exporting through the engine as the window and inkcast-export do.
class GlyphExport : public ::testing::Test {
protected:
    void SetUp() override { SetAnsiCodePage(932); }

    // A negative height follows the GDI rule of giving the character height in pixels rather than
    // the cell height; -16 gives cells 17 high and -32 gives 34 in the tests below. A face name
    // starting with "@" chooses the vertical form.
    void UseFont(const std::string& name, int height)
    {
        font_.SetName(name);
        font_.SetHeight(height);
        font_.SetCharset(SHIFTJIS_CHARSET);
    }

    /// Exports `character` in the font to `output`.
    GlyphReport Export(const std::string& character, GlyphOutput& output, const ExportSettings& settings = {})
    {
        // A new GlyphDrawer for each call over the one surface and the current font, so a UseFont
        // call between exports takes effect on the next one.
        return GlyphDrawer(surface_.Canvas(), font_, {surface_.Area(), 0, 0, clWhite}, settings).Export(character, output);
    }

    /// Draws and scans `character` and writes nothing: a dry run.
    GlyphReport Capture(const std::string& character)
    {
        // "/nowhere" need not exist, since the dry run writes nothing.
        BitmapFiles names("/nowhere", "", true);
        return Export(character, names);
    }

    /// Exports `character` into `folder`; the path written, or empty.
    std::string ExportTo(const std::string& folder, const std::string& character)
    {
        BitmapFiles files(folder, "");
        const GlyphReport report = Export(character, files);
        // Other outcomes can still carry a path (FolderMissing does), so only a Written path is
        // passed on.
        return report.outcome == GlyphOutcome::Written ? report.path : std::string();
    }

    /// The colour of a pixel of the surface.
    COLORREF Pixel(int x, int y) { return surface_.Canvas().Pixels(x, y); }

    // One surface reused by every export in a test; each draw lands on what the previous one left.
    OffscreenSurface surface_{kSurfaceWidth, kSurfaceHeight};
    TFont font_;
};

/// An output that records what it was given and answers as told.
class RecordingOutput : public GlyphOutput {
public:
    // The same answer is given for every glyph taken.
    explicit RecordingOutput(OutputResult answer) : answer_(std::move(answer)) {}
    std::vector<OutputResult> Take(const DrawnGlyph& glyph) override
    {
        // The character and crop are kept so tests can check which glyphs reached the output and
        // with what box.
        taken.emplace_back(glyph.character);
        boxes.push_back(glyph.crop);
        return {answer_};
    }
    std::vector<std::string> taken;
    std::vector<GlyphCrop> boxes;

private:
    OutputResult answer_;
};

} // namespace

// Outputs are either BitmapFiles under dir or the recorder ("-"). A missing folder and a file in
// the folder's place both give FolderMissing with different errors, and a folder named b.bmp gives
// Failed with is_a_directory. A written file is 54 header bytes plus the row stride times the crop
// height.
TEST_F(GlyphExport, EachCharacterEndsWithWhatBecameOfIt)
{
    TempDir dir;
    // An empty file named "file", used below as a folder that is really a file.
    WriteBytes(dir / "file", "");
    UseFont("IPAGothic", -16);
    struct Case {
        const char* what;
        std::string face;
        std::string character;
        std::string folder; // relative to dir; "-" for a recording output
        GlyphOutcome outcome;
        std::string path;   // relative to dir
        std::errc error;
    };
    const Case cases[] = {
        {"written", "IPAGothic", "\x95\x5c", "out", GlyphOutcome::Written, "out/表.bmp", {}},
        {"vertical face, written", "@IPAGothic", "\x81\x5b", "out", GlyphOutcome::Written, "out/ー.bmp", {}},
        {"no ink", "IPAGothic", "\x81\x40", "-", GlyphOutcome::NoInk, "", {}},
        {"bytes without a character", "IPAGothic", "\xfd", "-", GlyphOutcome::NoInk, "", {}},
        {"folder gone", "IPAGothic", "a", "missing", GlyphOutcome::FolderMissing, "missing/a.bmp", std::errc::no_such_file_or_directory},
        {"folder is a file", "IPAGothic", "a", "file", GlyphOutcome::FolderMissing, "file/a.bmp", std::errc::not_a_directory},
        {"name taken by a folder", "IPAGothic", "b", "out", GlyphOutcome::Failed, "out/b.bmp", std::errc::is_a_directory},
    };
    // Also makes "out", so the written cases have a folder to go into.
    std::filesystem::create_directories(dir / "out/b.bmp");
    for (const Case& c : cases) {
        UseFont(c.face, -16);
        RecordingOutput recorder(OutputResult{});
        BitmapFiles files(dir / c.folder, "");
        // The cast gives both branches of the conditional the one type GlyphOutput&.
        GlyphOutput& output = c.folder == "-" ? static_cast<GlyphOutput&>(recorder) : files;
        const GlyphReport report = Export(c.character, output);
        EXPECT_EQ(report.outcome, c.outcome) << c.what;
        // An empty expected path means the report must carry no path either; otherwise it is
        // joined to dir.
        EXPECT_EQ(report.path, c.path.empty() ? "" : dir / c.path) << c.what;
        EXPECT_EQ(report.error, c.error == std::errc{} ? std::error_code() : std::make_error_code(c.error)) << c.what;
        // The recorder is the output only in the NoInk cases, so an empty `taken` shows that
        // glyphs without ink are handed to no output.
        EXPECT_TRUE(recorder.taken.empty()) << c.what << ": a glyph without ink goes to no output";
        if (c.outcome == GlyphOutcome::Written) {
            const std::string bytes = ReadBytes(report.path);
            ASSERT_TRUE(report.crop.has_value()) << c.what;
            // 54 bytes is the 14-byte BMP file header plus the 40-byte info header.
            EXPECT_EQ(bytes.size(), 54 + BitmapRowStride(report.crop->width) * static_cast<std::size_t>(report.crop->height)) << c.what;
        }
    }
}

// The report takes its outcome from the output's answer (NoName here), and findMissing flags a
// glyph drawn as the face's missing-glyph box. With skipMissing, a missing glyph ends as Lacking
// and is not handed to the output, so the recorder sees only two of the three exports.
TEST_F(GlyphExport, OutputsTakeDrawnGlyphsAndMissingOnesCanBePassedOver)
{
    UseFont("DejaVu Sans", -16);
    RecordingOutput recorder(OutputResult{GlyphOutcome::NoName, "", {}});
    ExportSettings settings;
    settings.findMissing = true;
    settings.measureAdvance = true;
    const GlyphReport a = Export("a", recorder, settings);
    EXPECT_EQ(a.outcome, GlyphOutcome::NoName);
    EXPECT_FALSE(a.missing);
    // measureAdvance reports the pen's advance: 9 pixels for "a" at this size.
    EXPECT_EQ(a.advance, 9);
    // DejaVu Sans has no kana: あ is drawn as its missing-glyph box.
    const GlyphReport lacking = Export("\x82\xA0", recorder, settings);
    EXPECT_TRUE(lacking.missing);
    EXPECT_EQ(lacking.outcome, GlyphOutcome::NoName);
    settings.skipMissing = true;
    EXPECT_EQ(Export("\x82\xA0", recorder, settings).outcome, GlyphOutcome::Lacking);
    EXPECT_EQ(recorder.taken, (std::vector<std::string>{"a", "\x82\xA0"}));
}

// At -32 the cell is 34 high. Every crop starts at the cell's top and spans its full height, and
// widths stay within 32. A narrow character is less than a third as wide as a wide one, in fixed
// and proportional faces alike.
TEST_F(GlyphExport, NarrowAndWideCharactersCropToTheirInkOverTheCellHeight)
{
    struct Case {
        const char* face;
        const char* narrow;
        const char* wide;
    } const cases[] = {{"IPAGothic", "i", "\x95\x5c"}, {"IPAPGothic", "i", "W"}, {"ＭＳ Ｐゴシック", "l", "\x82\x6c"}};
    for (const Case& c : cases) {
        UseFont(c.face, -32);
        const GlyphReport narrow = Capture(c.narrow);
        const GlyphReport wide = Capture(c.wide);
        ASSERT_TRUE(narrow.crop && wide.crop) << c.face;
        EXPECT_EQ(narrow.metrics.tmHeight, 34) << c.face;
        for (const GlyphCrop& crop : {*narrow.crop, *wide.crop}) {
            EXPECT_EQ(crop.top, 0) << c.face;
            EXPECT_EQ(crop.height, 34) << c.face;
            EXPECT_GE(crop.left, 0) << c.face;
            EXPECT_LE(crop.width, 32) << c.face;
        }
        EXPECT_LT(narrow.crop->width * 3, wide.crop->width) << c.face;
    }
}

TEST_F(GlyphExport, LargeSizesClipToTheSurface)
{
    // 200 points: the cell is 302 pixels high, taller than the surface; the crop keeps the
    // full cell height and the rows below the surface come out white.
    TempDir dir;
    UseFont("IPAGothic", -267);
    BitmapFiles files(dir.Path().string(), "");
    const GlyphReport report = Export("\x81\xa1", files); // ■, a full-width block
    ASSERT_EQ(report.outcome, GlyphOutcome::Written);
    // The crop keeps the metrics' cell height, even though the surface has fewer rows.
    EXPECT_EQ(report.crop->height, report.metrics.tmHeight);
    EXPECT_GT(report.crop->height, kSurfaceHeight);
    // Columns are still clipped: the crop ends within the surface's width.
    EXPECT_LE(report.crop->left + report.crop->width, kSurfaceWidth);
    const Image image = ReadBmp(ReadBytes(report.path));
    ASSERT_EQ(image.error, "") << "its rows padded with zeros";
    ASSERT_EQ(image.height, report.metrics.tmHeight);
    // The cell's bottom row, below the surface, is white.
    for (int x = 0; x < image.width; ++x) {
        // At gives the three colour bytes of a pixel; all three at 0xFF is white.
        const std::uint8_t* rgb = image.At(x, image.height - 1);
        EXPECT_TRUE(rgb[0] == 0xFF && rgb[1] == 0xFF && rgb[2] == 0xFF) << x;
    }
}

// 表 is exported, then W, then 表 again into the same folder. The second file must have the same
// path and bytes, so nothing W left on the shared surface gets into it.
TEST_F(GlyphExport, TheSameCharacterTwiceGivesTheSameFile)
{
    TempDir dir;
    UseFont("IPAPGothic", -24);
    const std::string first = ExportTo(dir.Path().string(), "\x95\x5c");
    ASSERT_EQ(first, dir / "表.bmp");
    const std::string firstBytes = ReadBytes(first);
    ASSERT_FALSE(ExportTo(dir.Path().string(), "W").empty());
    ASSERT_EQ(ExportTo(dir.Path().string(), "\x95\x5c"), first);
    EXPECT_EQ(ReadBytes(first), firstBytes);
}

TEST_F(GlyphExport, VerticalFacesGiveTheGlyphTurned)
{
    // Horizontal: the crop is the ink's columns over the cell height. Vertical: the cell
    // is turned counter-clockwise, so the crop's height is tmMaxCharWidth (the face's
    // bounding box width, 47 at 32 pixels) and its columns are the horizontal ink's rows,
    // top row leftmost.
    UseFont("IPAGothic", -32);
    const GlyphReport horizontal = Capture("\x95\x5c");
    ASSERT_TRUE(horizontal.crop);
    // Start values that any ink row replaces through min and max.
    int topInk = kSurfaceHeight, bottomInk = -1;
    // Every surface pixel is scanned, because the vertical crop is compared against the rows the
    // horizontal glyph inked.
    for (int y = 0; y < kSurfaceHeight; ++y) {
        for (int x = 0; x < kSurfaceWidth; ++x) {
            if (Pixel(x, y) != kWhite) {
                topInk = std::min(topInk, y);
                bottomInk = std::max(bottomInk, y);
            }
        }
    }
    UseFont("@IPAGothic", -32);
    const GlyphReport vertical = Capture("\x95\x5c");
    ASSERT_TRUE(vertical.crop);
    // 47 is tmMaxCharWidth for this face at 32 pixels.
    EXPECT_EQ(vertical.crop->height, vertical.metrics.tmMaxCharWidth);
    EXPECT_EQ(vertical.crop->height, 47);
    EXPECT_EQ(vertical.crop->left, topInk);
    EXPECT_EQ(vertical.crop->width, bottomInk - topInk + 1);
}

// Seven characters give five files: the character with no ink and the control byte with no name
// write none. Each file must read back as a 24-bit bitmap 17 rows high, the cell height at -16.
TEST_F(GlyphExport, ASmallListBecomesItsFiles)
{
    TempDir dir;
    UseFont("ＭＳ ゴシック", -16);
    for (const char* character : {"A", "a", "\x95\x5c", ":", "\\", "\x81\x40", "\x01"})
        ExportTo(dir.Path().string(), character);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        names.push_back(entry.path().filename().string());
        const Image image = ReadBmp(ReadBytes(entry.path().string()));
        EXPECT_EQ(image.error, "") << names.back() << ": its sizes add up";
        EXPECT_EQ(image.bits, 24) << names.back();
        EXPECT_EQ(image.height, 17) << names.back();
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"AA.bmp", "a.bmp", "colon.bmp", "yen.bmp", "表.bmp"}));
}

// Ink mode boxes the ink and reports an advance of 0. Advance mode boxes the pen's 8 columns and
// Cell mode the set cellWidth of 11, both over the 17-row cell. So a space, which has no ink, is
// still written in those two modes but goes to no output in Ink mode.
TEST_F(GlyphExport, EachCropModeBoxesTheGlyphFromItsInkOrItsPen)
{
    // IPAGothic at 16 pixels: "i" has side bearings in its 8-column advance; a space has
    // an advance and no ink.
    UseFont("IPAGothic", -16);
    const GlyphReport ink = Capture("i");
    ASSERT_TRUE(ink.crop.has_value());
    // The ink starts right of column 0 and ends before column 8, showing "i" has bearings on both
    // sides of its advance.
    ASSERT_GT(ink.crop->left, 0);
    ASSERT_LT(ink.crop->left + ink.crop->width, 8);
    struct Case {
        const char* character;
        CropMode mode;
        std::optional<GlyphCrop> box; // nothing: no output takes it
    } const cases[] = {
        {"i", CropMode::Ink, ink.crop},
        {"i", CropMode::Advance, GlyphCrop{0, 0, 8, 17}},
        {"i", CropMode::Cell, GlyphCrop{0, 0, 11, 17}},
        {" ", CropMode::Ink, std::nullopt},
        {" ", CropMode::Advance, GlyphCrop{0, 0, 8, 17}},
        {" ", CropMode::Cell, GlyphCrop{0, 0, 11, 17}},
    };
    for (const Case& c : cases) {
        RecordingOutput recorder(OutputResult{});
        ExportSettings settings;
        settings.crop = c.mode;
        settings.cellWidth = 11;
        const GlyphReport report = Export(c.character, recorder, settings);
        // Names the character and the mode's number in failure messages.
        const std::string what = std::string("\"") + c.character + "\" in mode " + std::to_string(static_cast<int>(c.mode));
        // One box when a glyph reaches the output, none for the inkless space in Ink mode.
        ASSERT_EQ(recorder.boxes.size(), c.box ? 1u : 0u) << what;
        EXPECT_EQ(report.outcome, c.box ? GlyphOutcome::Written : GlyphOutcome::NoInk) << what;
        if (!c.box)
            continue;
        const GlyphCrop& box = recorder.boxes.front();
        EXPECT_EQ(std::tie(box.left, box.top, box.width, box.height), std::tie(c.box->left, c.box->top, c.box->width, c.box->height))
            << what;
        EXPECT_EQ(report.advance, c.mode == CropMode::Ink ? 0 : 8) << what;
        // Measure gives the advance, 8, in every mode and for both characters.
        EXPECT_EQ(GlyphDrawer(surface_.Canvas(), font_, {surface_.Area(), 0, 0, clWhite}, settings).Measure(c.character),
                  std::optional<int>(8))
            << what;
    }
}

// The first PrepareEach result is dropped, and dropping it places no file and gathers nothing.
// Complete then places the files and hands the glyph to the gathering output, giving one result
// per output in the order they were added. The file placed must equal BuildBitmapFile of the same
// pixels and crop.
TEST(OutputList, AGlyphHandedOverInTwoStepsGivesTakesResultsAndFilesOnlyWhenCompleted)
{
    // Its files are made ready first (a worker's part), then put in place and the glyph
    // handed to the outputs that gather, in the outputs' order (the main thread's).
    TempDir dir;
    Canvas canvas(4, 3);
    canvas.Set(1, 1, RGB(0, 0, 0));
    // A 4 × 3 canvas with one black pixel, so the glyph's crop is the whole canvas.
    const DrawnGlyph glyph{"A", TEXTMETRICA{}, GlyphCrop{0, 0, 4, 3}, canvas.View(), kWhite, 0, 0};
    OutputList outputs;
    auto gathering = std::make_unique<RecordingOutput>(OutputResult{GlyphOutcome::Gathered, {}, {}});
    RecordingOutput& gathered = *gathering;
    outputs.Add(std::move(gathering));
    outputs.Add(std::make_unique<BitmapFiles>(dir.Path().string(), ""));
    EXPECT_TRUE(outputs.Gathers());

    // Not completed: no file, no glyph gathered.
    outputs.PrepareEach(glyph);
    EXPECT_TRUE(NamesIn(dir.Path()).empty());
    EXPECT_TRUE(gathered.taken.empty());

    // PrepareEach gives one list of prepared results per output, in the order the outputs were
    // added.
    std::vector<std::vector<PreparedResult>> prepared = outputs.PrepareEach(glyph);
    EXPECT_TRUE(NamesIn(dir.Path()).empty());
    const std::vector<OutputResult> results = outputs.Complete(std::move(prepared), &glyph);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].outcome, GlyphOutcome::Gathered);
    EXPECT_EQ(results[1].outcome, GlyphOutcome::Written);
    // Single-byte "A" is doubled in the file name, as GlyphFilePath does.
    EXPECT_EQ(results[1].path, dir / "AA.bmp");
    EXPECT_EQ(gathered.taken, std::vector<std::string>{"A"});
    const std::string placed = ReadBytes(dir / "AA.bmp");
    const std::optional<std::vector<std::uint8_t>> expected = BuildBitmapFile(glyph.pixels, glyph.crop, kWhite, {});
    ASSERT_TRUE(expected);
    EXPECT_EQ(placed, std::string(expected->begin(), expected->end()));
}

namespace {

/// A folder that folds the pairs of names a test gives, as a case-folding file system
/// would: a name shows the file placed under its partner.
class FoldingFake : public PlacedFiles {
public:
    // Maps each path to its partner, the name that would show the same file in a folder that folds
    // case.
    explicit FoldingFake(std::map<std::string, std::string> partners) : partners_(std::move(partners)) {}
    // Only the path is kept; the fingerprint is not used.
    void Placed(const std::string& path, std::uint64_t /*fingerprint*/) override { placed_.insert(path); }
    bool ShowsAnother(const std::string& path) const override
    {
        const auto partner = partners_.find(path);
        // True only once the partner has been placed, so the first of a pair gets its own name.
        return partner != partners_.end() && placed_.count(partner->second) > 0;
    }

private:
    std::map<std::string, std::string> partners_;
    std::set<std::string> placed_;
};

// Inherits the code page 932 setup from GlyphNameTest.
class FoldingFolder : public GlyphNameTest {};

} // namespace

// Ａ goes through Take and is placed as Ａ.bmp. ａ's name would then show Ａ.bmp, so ａ is written as
// U+FF41.bmp, and ownPath keeps the name it gave way from. "a" has no partner and keeps a.bmp. The
// old ａ.bmp stays as it was, so four names remain.
TEST_F(FoldingFolder, ANameShowingAnotherFileOfTheExportGivesWayToTheCodePoint)
{
    // Ａ and ａ fold together there; A (AA.bmp) and a do not. Left from a run before: an
    // ａ.bmp that already holds the bytes ａ is about to get, which must not be kept in
    // place of writing them under the name ａ ends up with.
    TempDir dir;
    const std::string folder = dir.Path().string();
    auto files = std::make_unique<BitmapFiles>(folder, "");
    files->KeepApart(std::make_unique<FoldingFake>(
        std::map<std::string, std::string>{{dir / "ａ.bmp", dir / "Ａ.bmp"}, {dir / "Ａ.bmp", dir / "ａ.bmp"}}));
    OutputList outputs;
    outputs.Add(std::move(files));
    Canvas upper(3, 2);
    upper.Set(0, 0, RGB(0, 0, 0));
    Canvas lower(3, 2);
    lower.Set(2, 1, RGB(0, 0, 0));
    // Each glyph uses the full 3 × 2 canvas as its crop, so its bytes differ from the other only
    // by where the one black pixel is.
    const auto glyphOf = [](const char* character, const Canvas& canvas) {
        return DrawnGlyph{character, TEXTMETRICA{}, GlyphCrop{0, 0, 3, 2}, canvas.View(), kWhite, 0, 0};
    };
    const auto bytesOf = [](const Canvas& canvas) {
        const std::optional<std::vector<std::uint8_t>> bytes = BuildBitmapFile(canvas.View(), GlyphCrop{0, 0, 3, 2}, kWhite, {});
        return std::string(bytes->begin(), bytes->end());
    };
    WriteBytes(dir / "Ａ.bmp", bytesOf(upper));
    WriteBytes(dir / "ａ.bmp", bytesOf(lower));

    // As one thread takes them, and as workers prepare them before the first is placed.
    const std::vector<OutputResult> first = outputs.Take(glyphOf("\x82\x60", upper));
    const DrawnGlyph second = glyphOf("\x82\x81", lower);
    const DrawnGlyph third = glyphOf("a", lower);
    // Both glyphs are prepared before either is completed, as workers would do.
    std::vector<std::vector<PreparedResult>> secondFiles = outputs.PrepareEach(second);
    std::vector<std::vector<PreparedResult>> thirdFiles = outputs.PrepareEach(third);
    const std::vector<OutputResult> secondResults = outputs.Complete(std::move(secondFiles), &second);
    const std::vector<OutputResult> thirdResults = outputs.Complete(std::move(thirdFiles), &third);

    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].path, dir / "Ａ.bmp");
    // An empty ownPath means the glyph was written under its own name.
    EXPECT_EQ(first[0].ownPath, "");
    ASSERT_EQ(secondResults.size(), 1u);
    EXPECT_EQ(secondResults[0].outcome, GlyphOutcome::Written);
    EXPECT_EQ(secondResults[0].path, dir / "U+FF41.bmp");
    EXPECT_EQ(secondResults[0].ownPath, dir / "ａ.bmp");
    ASSERT_EQ(thirdResults.size(), 1u);
    EXPECT_EQ(thirdResults[0].path, dir / "a.bmp");
    EXPECT_EQ(thirdResults[0].ownPath, "");
    EXPECT_EQ(ReadBytes(dir / "U+FF41.bmp"), bytesOf(lower));
    EXPECT_EQ(ReadBytes(dir / "Ａ.bmp"), bytesOf(upper));
    EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"U+FF41.bmp", "a.bmp", "Ａ.bmp", "ａ.bmp"}));
}

// KnownBy::Identity treats a name as another placed file only when it is the same file, here a
// hard link. KnownBy::Content also accepts a file with the same fingerprint that is not older than
// the time given, here placed.bmp's modification time. So copy.bmp counts by content, old.bmp with
// its backdated time does not, and a file never counts as showing itself.
TEST_F(FoldingFolder, ANameShowsAnotherPlacedFileByItsIdentityOrByItsContentAndAge)
{
    // An ordinary folder stands in for one that folds: a hard link is a second name that
    // shows the same file, a copy a second name that shows the same bytes.
    TempDir dir;
    const std::string bytes = "BM glyph";
    // The fingerprint of the exact bytes written to placed.bmp, given to both watchers as the
    // placed content.
    const std::uint64_t fingerprint
        = ContentFingerprint(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    WriteBytes(dir / "placed.bmp", bytes);
    std::filesystem::create_hard_link(dir / "placed.bmp", dir / "link.bmp");
    WriteBytes(dir / "copy.bmp", bytes);
    WriteBytes(dir / "old.bmp", bytes);
    // Backdated so old.bmp's bytes match but its time is older than placed.bmp's.
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, (dir / "old.bmp").c_str(), past, 0);
    WriteBytes(dir / "other.bmp", "BM other");
    const std::optional<platform::FileStamp> placedFacts = platform::StampOf(dir / "placed.bmp");
    ASSERT_TRUE(placedFacts);

    FoldingFolderFiles byIdentity(FoldingFolderFiles::KnownBy::Identity);
    FoldingFolderFiles byContent(FoldingFolderFiles::KnownBy::Content, placedFacts->modified);
    byIdentity.Placed(dir / "placed.bmp", fingerprint);
    byContent.Placed(dir / "placed.bmp", fingerprint);
    struct Case {
        const char* name;
        bool byIdentity;
        bool byContent;
    } const cases[] = {
        {"placed.bmp", false, false}, // its own name
        {"link.bmp", true, true},     // the same file
        {"copy.bmp", false, true},    // the same bytes, written since
        {"old.bmp", false, false},    // the same bytes, older than the export
        {"other.bmp", false, false},
        {"missing.bmp", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(byIdentity.ShowsAnother(dir / c.name), c.byIdentity) << c.name;
        EXPECT_EQ(byContent.ShowsAnother(dir / c.name), c.byContent) << c.name;
    }
}

TEST_F(FoldingFolder, AFolderThatKeepsCasesApartIsNotWatchedAndKeepsNoProbe)
{
    TempDir dir;
    WriteBytes(dir / "a.bmp", "BM");
    // A folder that keeps "a.bmp" apart from its other-case name gives no watcher; a missing
    // folder gives none either.
    EXPECT_EQ(WatchForFolding(dir.Path().string() + "/"), nullptr);
    EXPECT_EQ(WatchForFolding(dir / "missing/"), nullptr);
    // The folder holds only what it had before, so the check left no file of its own there.
    EXPECT_EQ(NamesIn(dir.Path().string()), std::vector<std::string>{"a.bmp"});
}

// Each output gets the glyph. The report's outcome and path come from the first output, and
// report.results keeps every output's answer, including the second's io_error. Finish gives
// nothing back for these outputs.
TEST_F(GlyphExport, AListOfOutputsGivesEachGlyphToEveryOutputAndTheFirstNamesIt)
{
    UseFont("IPAGothic", -16);
    OutputList outputs;
    auto first = std::make_unique<RecordingOutput>(OutputResult{GlyphOutcome::Written, "first", {}});
    auto second = std::make_unique<RecordingOutput>(
        OutputResult{GlyphOutcome::Failed, "second", std::make_error_code(std::errc::io_error)});
    RecordingOutput& firstOutput = *first;
    RecordingOutput& secondOutput = *second;
    outputs.Add(std::move(first));
    outputs.Add(std::move(second));
    const GlyphReport report = Export("A", outputs);
    EXPECT_EQ(report.outcome, GlyphOutcome::Written);
    EXPECT_EQ(report.path, "first");
    ASSERT_EQ(report.results.size(), 2u);
    EXPECT_EQ(report.results[1].path, "second");
    EXPECT_EQ(report.results[1].error, std::errc::io_error);
    EXPECT_EQ(firstOutput.taken, std::vector<std::string>{"A"});
    EXPECT_EQ(secondOutput.taken, std::vector<std::string>{"A"});
    EXPECT_TRUE(outputs.Finish().empty());
}

namespace {

/// GGO_NATIVE records: one contour from `start` through `curves`, each a type and its points
/// in whole pixels.
std::vector<std::uint8_t> NativeOutline(POINT start, const std::vector<std::pair<WORD, std::vector<POINT>>>& curves)
{
    // FIXED holds the fraction first and the whole part second, so each point lands on a whole
    // pixel.
    const auto fx = [](LONG v) { return FIXED{0, static_cast<short>(v)}; };
    // Room for the header is kept at the front because its size field is known only after the
    // curves are added.
    std::vector<std::uint8_t> out(sizeof(TTPOLYGONHEADER));
    const auto put = [&out](const auto& value) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
        out.insert(out.end(), bytes, bytes + sizeof value);
    };
    for (const auto& [type, points] : curves) {
        // Each curve record is its type, its point count and its points, as a TTPOLYCURVE lays
        // them out.
        put(type);
        put(static_cast<WORD>(points.size()));
        for (const POINT& p : points)
            put(POINTFX{fx(p.x), fx(p.y)});
    }
    // The header's size counts the whole buffer, header and curves together.
    const TTPOLYGONHEADER header{static_cast<DWORD>(out.size()), TT_POLYGON_TYPE, POINTFX{fx(start.x), fx(start.y)}};
    // Written over the space kept at the front.
    std::memcpy(out.data(), &header, sizeof header);
    return out;
}

} // namespace

// The quadratic's control point (9, 25) gives a midpoint height of 0.25 × 16 + 0.5 × 25 + 0.25 ×
// 16 = 20.5. The cubic's control points are two thirds of the way to it from each end: (0, 16) +
// 2/3 × (9, 9) = (6, 22), and likewise (12, 22). All three outlines run (0, 0) up to (0, 16),
// across the top to (18, 16), then down to (18, 0) and back.
TEST(DistanceField, LinesAndQuadraticAndCubicCurvesMakeTheFieldsOfTheirShapes)
{
    // An 18 × 16 pixel box, clockwise as TrueType draws outer contours (y up); its top
    // straight, or bulging to 20.5 pixels in its middle as one quadratic curve, or as the
    // cubic curve that is the same parabola.
    using Curves = std::vector<std::pair<WORD, std::vector<POINT>>>;
    const std::pair<WORD, std::vector<POINT>> sides{TT_PRIM_LINE, {{18, 0}, {0, 0}}};
    const Curves lines{{TT_PRIM_LINE, {{0, 16}, {18, 16}}}, sides};
    const Curves quadratic{{TT_PRIM_LINE, {{0, 16}}}, {TT_PRIM_QSPLINE, {{9, 25}, {18, 16}}}, sides};
    const Curves cubic{{TT_PRIM_LINE, {{0, 16}}}, {TT_PRIM_CSPLINE, {{6, 22}, {12, 22}, {18, 16}}}, sides};
    const int spread = 4;
    // The value of the pixel whose bottom-left corner is (x, y) from the origin; 0 beyond.
    const auto value = [](const OutlineField& f, int x, int y) {
        // Rows count down from the field's top while outline y counts up, so y = 8 in the box
        // field (top 20) is row 11.
        const int column = x - f.left, row = f.top - 1 - y;
        if (column < 0 || row < 0 || column >= f.width || row >= f.height)
            return 0;
        return static_cast<int>(f.values[static_cast<std::size_t>(row) * f.width + column]);
    };
    // With a spread of 4, the box field is 26 × 24, with left -4 and top 20.
    const std::optional<OutlineField> box = RenderOutlineField(NativeOutline({0, 0}, lines), spread);
    ASSERT_TRUE(box);
    // The outline's bounds grown by the spread.
    EXPECT_EQ(std::tie(box->left, box->top, box->width, box->height), std::make_tuple(-spread, 16 + spread, 18 + 2 * spread, 16 + 2 * spread));
    EXPECT_EQ(value(*box, 9, 8), 255) << "more than the spread inside";
    // Across the left side: 128 on it, 128 / spread a pixel either way (pixel centres are
    // half a pixel off it), rising inward.
    for (int x = -spread; x < spread; ++x)
        EXPECT_NEAR(value(*box, x, 8), 128 + (x + 0.5) * 128 / spread, 2) << x;
    std::optional<OutlineField> curved[2] = {RenderOutlineField(NativeOutline({0, 0}, quadratic), spread),
                                             RenderOutlineField(NativeOutline({0, 0}, cubic), spread)};
    ASSERT_TRUE(curved[0] && curved[1]);
    // Above the straight top, inside the bulge: outside the box, inside either curve.
    EXPECT_LT(value(*box, 9, 19), 128);
    for (const auto& f : curved) {
        EXPECT_GT(value(*f, 9, 19), 128);
        EXPECT_LT(value(*f, 9, 21), 128) << "beyond the bulge's top";
    }
    // The largest difference between the two curved fields over a range that covers both with the
    // spread; pixels beyond a field count as 0 in both.
    int far = 0;
    for (int y = -spread; y < 25 + spread; ++y) {
        for (int x = -spread; x < 18 + spread; ++x)
            far = std::max(far, std::abs(value(*curved[0], x, y) - value(*curved[1], x, y)));
    }
    EXPECT_LE(far, 3) << "the quadratic and the cubic parabola";
    // No contour is an empty field; a record cut short is refused.
    const std::optional<OutlineField> empty = RenderOutlineField({}, spread);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->width * empty->height, 0);
    std::vector<std::uint8_t> cut = NativeOutline({0, 0}, lines);
    // Dropping the last four bytes cuts the final point short, so the records no longer add up.
    cut.resize(cut.size() - 4);
    EXPECT_FALSE(RenderOutlineField(cut, spread));
}
