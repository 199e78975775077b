#include "ExportRun.h"
#include "ImageFiles.h"
#include "Unprivileged.h"

#include <algorithm>
#include <fcntl.h>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <sys/ioctl.h>
#include <tuple>
#include <vector>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Result = ExportResult;

const std::string kCp932List = "\x82\xA0\nA\n\x95\x5C\n:\n";

/// Runs `command` (for the shell) with its standard error on a terminal `columns` wide,
/// and gives what it wrote there, as it wrote it.
std::string OnTerminal(const std::string& command, int columns)
{
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || ::grantpt(terminal) != 0 || ::unlockpt(terminal) != 0) {
        ADD_FAILURE() << "no terminal could be made";
        return {};
    }
    const std::string name = ::ptsname(terminal);
    winsize size {};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(terminal, TIOCSWINSZ, &size);
    // Raw, so that the bytes come through as written: no CR added before each LF.
    const int side = ::open(name.c_str(), O_RDWR | O_NOCTTY);
    termios mode {};
    ::tcgetattr(side, &mode);
    ::cfmakeraw(&mode);
    ::tcsetattr(side, TCSANOW, &mode);
    std::string text;
    // Read as it comes, so that the program never waits on a full terminal; the reads end
    // once no one holds the other side.
    std::thread reader([&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
    });
    std::system((command + " 2>'" + name + "'").c_str());
    ::close(side);
    reader.join();
    ::close(terminal);
    return text;
}

/// A font collection of `fonts`, each the bytes of a whole .ttf: the collection's header
/// (its tag, version 1.0, the count and where each font begins), then each font, its
/// tables' offsets moved by where it begins.
std::string Collection(const std::vector<std::string>& fonts)
{
    const auto get = [](const std::string& b, std::size_t at, int bytes) {
        std::uint32_t v = 0;
        for (int k = 0; k < bytes; ++k)
            v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
        return v;
    };
    const auto put32 = [](std::string& b, std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b[at + static_cast<std::size_t>(k)] = static_cast<char>(v >> (24 - 8 * k));
    };
    std::string out = std::string("ttcf\0\1\0\0", 8) + std::string(4 + 4 * fonts.size(), '\0');
    put32(out, 8, static_cast<std::uint32_t>(fonts.size()));
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        out.resize((out.size() + 3) / 4 * 4, '\0');
        const auto start = static_cast<std::uint32_t>(out.size());
        put32(out, 12 + 4 * i, start);
        std::string font = fonts[i];
        for (std::uint32_t t = 0; t < get(font, 4, 2); ++t)
            put32(font, 12 + 16 * t + 8, get(font, 12 + 16 * t + 8, 4) + start);
        out += font;
    }
    return out;
}

/// Runs inkcast-export with `args` and `redirections` of its own, after the shell command
/// `before`: its exit status and standard error.
ExportResult RunWith(const std::string& before, const std::string& args, const std::string& redirections)
{
    TempDir io;
    const int raw
        = std::system((before + " " + Q(ExportProgram()) + " " + args + " " + redirections + " 2>" + Q(io / "err")).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, "", ReadBytes(io / "err")};
}

/// A socket that listens at `path`; its descriptor, or -1.
int ListenAt(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

/// A device node of the test's own at `path`, of the kernel's null (1, 3) or full (1, 7)
/// device; false where this user cannot make device nodes.
bool MakeDevice(const std::string& path, unsigned minor)
{
    return ::mknod(path.c_str(), S_IFCHR | 0600, ::makedev(1, minor)) == 0;
}

/// Why making a device node (or a FIFO, or a socket) failed just now.
std::string CannotMakeReason()
{
    return std::string("cannot make it here (") + std::strerror(errno) + "); device nodes need root";
}

} // namespace

TEST(Export, WritesOneFilePerCharacterAndSaysWhatItDid)
{
    TempDir dir;
    WriteBytes(dir / "list.txt", kCp932List + "A\n");
    const Result r = Export(Q(dir / "list.txt"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "files written: 4; no ink: 0; lacking from the face: 0; no file name: 0; failed: 0\n");
    auto files = FilesIn(dir.Path());
    files.erase("list.txt");
    ASSERT_EQ(files.size(), 4u);
    for (const char* name : {"あ.bmp", "AA.bmp", "表.bmp", "colon.bmp"})
        EXPECT_EQ(files.count(name), 1u) << name;
    EXPECT_EQ(Export("-q " + Q(dir / "list.txt")).err, "");
}

TEST(Export, DryRunPrintsTheFilesAndWritesNothing)
{
    TempDir dir;
    TempDir out;
    WriteBytes(dir / "list.txt", kCp932List);
    const Result r = Export("-n -q -o " + Q(out.Path().string()) + " " + Q(dir / "list.txt"));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string o = out.Path().string() + "/";
    EXPECT_EQ(r.out, o + "あ.bmp\tあ\tU+3042\n" + o + "AA.bmp\tA\tU+0041\n" + o + "表.bmp\t表\tU+8868\n" + o
                  + "colon.bmp\t:\tU+003A\n");
    EXPECT_TRUE(fs::is_empty(out.Path()));
}

TEST(Export, ManifestDescribesEveryFile)
{
    TempDir dir;
    WriteBytes(dir / "list.txt", "\x82\xA0\n\"\n");
    const Result r = Export("-q --pixels 32 --manifest - " + Q(dir / "list.txt"));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string o = dir.Path().string() + "/";
    const std::string header = "file,character,code_point,bytes,left,width,height,ascent,descent,advance,missing,outcome,face\n";
    ASSERT_EQ(r.out.substr(0, header.size()), header);
    // Each row: the file, the character (a quote doubled inside quotes), its code point and bytes, the crop
    // and the font's metrics; IPAPGothic has every character of the list.
    std::istringstream rows(r.out.substr(header.size()));
    std::string row;
    std::getline(rows, row);
    EXPECT_EQ(row.rfind(o + "あ.bmp,あ,U+3042,82A0,", 0), 0u) << row;
    EXPECT_TRUE(row.ends_with(",no,written,ＭＳ Ｐゴシック")) << row;
    std::getline(rows, row);
    EXPECT_EQ(row.rfind(o + "dquote.bmp,\"\"\"\",U+0022,22,", 0), 0u) << row;
    const auto written = FilesIn(dir.Path());
    EXPECT_EQ(written.size(), 3u);
}

TEST(Export, EveryEncodingGivesTheFilesOfItsCp932Twin)
{
    TempDir twin;
    WriteBytes(twin / "list.txt", kCp932List);
    ASSERT_EQ(Export("-q " + Q(twin / "list.txt")).status, 0);
    auto expected = FilesIn(twin.Path());
    expected.erase("list.txt");

    struct Case {
        const char* name;
        std::string bytes;
        const char* option;
    };
    const Case cases[] = {
        {"auto UTF-8", "あ\nA\n表\n:\n", ""},
        {"utf-8 with BOM", "\xEF\xBB\xBFあ\nA\n表\n:\n", "--encoding utf-8"},
        {"utf-16", std::string("\xFF\xFE\x42\x30\n\0A\0\n\0\x68\x88\n\0:\0\n\0", 18), "--encoding utf-16"},
        {"auto utf-16", std::string("\xFF\xFE\x42\x30\n\0A\0\n\0\x68\x88\n\0:\0\n\0", 18), ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteBytes(dir / "list.txt", c.bytes);
        const Result r = Export(std::string("-q ") + c.option + " " + Q(dir / "list.txt"));
        EXPECT_EQ(r.status, 0) << c.name << r.err;
        auto files = FilesIn(dir.Path());
        files.erase("list.txt");
        EXPECT_TRUE(files == expected) << c.name;
    }
}

TEST(Export, CharactersBeyondTheCodePageAreDrawnAndNamedAfterThemselves)
{
    // Named on the command line, and met in a UTF-8 list in both reading modes.
    struct Case {
        const char* face;
        const char* chars;
        const char* list;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"IPAGothic", "€,𠀋,É,é,U+0301,U+F0000", "€ x\n𠀋\n É\né x\n\u0301\n\U000F0000\n",
         {"€.bmp", "𠀋.bmp", "ÉÉ.bmp", "é.bmp", "U+0301.bmp", "U+F0000.bmp"}},
        // One-way characters are their own, beside their code page twins.
        {"IPAGothic", "〜,～,¥,U+005C", "〜\n～ x\n¥\n\\\n", {"〜.bmp", "～.bmp", "¥.bmp", "yen.bmp"}},
        {"'Droid Sans Fallback'", "U+AC00,丟", "가\n丟\n", {"가.bmp", "丟.bmp"}},
        // An outline emoji, beyond U+FFFF.
        {"Symbola", "U+1F600", "\U0001F600\n", {"\U0001F600.bmp"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const Result named = Export("-q --pixels 24 -f " + std::string(c.face) + " -o " + Q(dir / "named") + " --chars '" + c.chars + "'");
        EXPECT_EQ(named.status, 0) << named.err;
        EXPECT_EQ(named.err, "");
        WriteBytes(dir / "list.txt", c.list);
        for (const char* mode : {"", "-a"}) {
            TempDir listed;
            const Result r = Export("-q --pixels 24 " + std::string(mode) + " -f " + c.face + " -o " + Q(listed.Path().string()) + " "
                                    + Q(dir / "list.txt"));
            EXPECT_EQ(r.status, 0) << r.err;
            auto files = FilesIn(listed.Path());
            files.erase("x.bmp");
            EXPECT_TRUE(files == FilesIn(dir / "named")) << c.chars << " " << mode;
        }
        std::vector<std::string> names;
        for (const auto& [name, bytes] : FilesIn(dir / "named"))
            names.push_back(name);
        std::vector<std::string> expected = c.names;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << c.chars;
    }
    // A face that stands in draws them too.
    TempDir standInDir;
    const Result standIn = Export("-q --manifest - -o " + Q(standInDir.Path().string())
                                  + " -f 'DejaVu Sans' --fallback 'Droid Sans Fallback' --chars 丟");
    const auto rows = ManifestRows(standIn.out);
    ASSERT_EQ(rows.size(), 1u) << standIn.err;
    EXPECT_EQ(rows[0][12], "Droid Sans Fallback");
    EXPECT_EQ(rows[0][10], "yes");
    // A one-way character and its twin are drawn each as itself.
    TempDir twins;
    ASSERT_EQ(Export("-q -f IPAGothic -o " + Q(twins.Path().string()) + " --chars '¥,U+005C'").status, 0);
    EXPECT_NE(ReadBytes(twins / "¥.bmp"), ReadBytes(twins / "yen.bmp"));
}

TEST(Export, TheCodePageOnlyLeavesOutWhatItCannotHoldAndDrawsTwins)
{
    TempDir dir;
    WriteBytes(dir / "list.txt", "あ\nx€\n〜\n");
    const Result r = Export("-q --code-page-only " + Q(dir / "list.txt") + " --chars 'U+0020,丟'");
    EXPECT_EQ(r.status, 0);
    // Windows' code page 932 has no form for 〜 (U+301C); the C library's on Linux gives it
    // 0x8160, which Windows reads as ～ (U+FF5E).
    EXPECT_EQ(r.err, dir / "list.txt" + ":2:2: € (U+20AC) has no form in code page 932; left out\n"
                         + (ExportsOnWindows() ? dir / "list.txt" + ":3:1: 〜 (U+301C) has no form in code page 932; left out\n" : "")
                         + "--chars U+0020,丟: 丟 (U+4E1F) has no form in code page 932; left out\n");
    auto files = FilesIn(dir.Path());
    files.erase("list.txt");
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files)
        names.push_back(name);
    const std::vector<std::string> expected = ExportsOnWindows() ? std::vector<std::string>{"x.bmp", "あ.bmp"}
                                                                 : std::vector<std::string>{"x.bmp", "あ.bmp", "～.bmp"};
    EXPECT_EQ(names, expected);
}

TEST(Export, SpacesNamedOnTheCommandLineAreDrawnAsEachBoxAsks)
{
    // A list never collects a space; --chars does.
    TempDir dir;
    WriteBytes(dir / "list.txt", "\xE3\x80\x80\n\xC2\xA0\n \nA\n");
    struct Case {
        const char* crop;
        std::vector<std::string> files;
        const char* outcome;
    };
    const Case cases[] = {
        {"ink", {"AA.bmp", "font.fnt", "font_0.png", "glyphs.h"}, "no ink"},
        {"advance", {"AA.bmp", "U+00A0.bmp", "U+3000.bmp", "font.fnt", "font_0.png", "glyphs.h", "space.bmp"}, "written"},
        {"cell --cell-width 20", {"AA.bmp", "U+00A0.bmp", "U+3000.bmp", "font.fnt", "font_0.png", "glyphs.h", "space.bmp"}, "written"},
    };
    for (const Case& c : cases) {
        for (const char* workers : {"1", "2"}) {
            TempDir out;
            const Result r = Export("-q -j " + std::string(workers) + " -f IPAGothic --pixels 16 --format bmp --format c --atlas font --crop "
                                    + c.crop + " --manifest - -o " + Q(out.Path().string()) + " " + Q(dir / "list.txt")
                                    + " --chars 'U+0020,U+3000,U+00A0'");
            EXPECT_EQ(r.status, 0) << r.err;
            const auto rows = ManifestRows(r.out);
            ASSERT_EQ(rows.size(), 4u) << c.crop;
            for (std::size_t i = 1; i < rows.size(); ++i)
                EXPECT_EQ(rows[i][11], c.outcome) << c.crop << " " << rows[i][2];
            const auto files = FilesIn(out.Path());
            std::vector<std::string> names;
            for (const auto& [name, bytes] : files)
                names.push_back(name);
            EXPECT_EQ(names, c.files) << c.crop;
            // Whatever the box: in the C file an entry of no columns with its advance, and
            // in the atlas a char of no size with its advance.
            const std::string advance = rows[1][9];
            EXPECT_NE(files.at("glyphs.h").find("    {0x0020, 0, 17, 0, " + advance + ", NULL}, /* U+0020 */\n"), std::string::npos)
                << files.at("glyphs.h");
            EXPECT_EQ(files.at("glyphs.h").find("glyphs_u0020[]"), std::string::npos);
            EXPECT_NE(files.at("font.fnt").find("char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=" + advance + " "),
                      std::string::npos)
                << files.at("font.fnt");
            if (files.count("space.bmp") == 0)
                continue;
            // A file of the advance (or cell) in white.
            const Image space = ReadBmp(files.at("space.bmp"));
            EXPECT_EQ(space.width, std::string(c.crop) == "advance" ? std::stoi(advance) : 20);
            EXPECT_TRUE(std::all_of(space.samples.begin(), space.samples.end(), [](std::uint8_t v) { return v == 255; }));
        }
    }
}

TEST(Export, BadInputEndsWithStatusTwoAndAMessageNamingIt)
{
    TempDir dir;
    WriteBytes(dir / "list.txt", "a\n");
    const std::string list = Q(dir / "list.txt");
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {Q(dir / "missing.txt"), "cannot read the list file"},
        {Q(dir.Path().string()), "it is a folder"},
        {"-o " + Q(dir / "list.txt") + " " + list, "the output folder \"" + dir / "list.txt" + "\" is not a folder"},
        {"-s 7 " + list, "the size is 8 to 200 points, with at most one decimal (such as 10.5)"},
        {"-s 201 " + list, "the size is 8 to 200 points"},
        {"-s 10.25 " + list, "the size is 8 to 200 points"},
        {"-s 10 --pixels 20 " + list, "excludes"},
        {"--frobnicate " + list, "--frobnicate"},
        {"", "name the characters: a LIST, --chars or --charset"},
        {"--chars A-Z", "characters named without a list need a folder for their glyphs: name it with -o"},
        {"--chars 'A,,B' -o " + Q(dir.Path().string()), "--chars: \"A,,B\" has an empty item"},
        {"--charset kanji " + list, "kanji not in {ascii,latin1,cp1252,gb2312,big5,ksx1001,hangul,font,kana,jis0208,jis-level1,jis-level2}"},
        {"-f @DejaVu\\ Sans " + list, "the face \"DejaVu Sans\" has no vertical forms, so there is no \"@DejaVu Sans\""},
        {"-f " + Q(dir / "missing.ttf") + " " + list, "cannot use the font file \"" + dir / "missing.ttf" + "\": No such file or directory"},
        {"-f " + Q(dir / "list.txt") + " " + list, "cannot use the font file \"" + dir / "list.txt" + "\": it is not a font file that can be read"},
        {"--fallback 'No Such Face' " + list, "--fallback: no installed face is named \"No Such Face\""},
        {"--surface 0x10 " + list, "the surface is auto or WxH"},
        {"--face-index -1 " + list, "--face-index: Value -1 not in range 0 to 65535\n"},
        {"--pixels ' 5' " + list, "--pixels: \" 5\" is not a whole number in decimal digits\n"},
        {"--pixels 0x10 " + list, "--pixels: \"0x10\" is not a whole number in decimal digits\n"},
        {"-j +2 " + list, "--jobs: \"+2\" is not a whole number in decimal digits\n"},
        {"--pixels 12abc " + list, "--pixels: \"12abc\" is not a whole number in decimal digits\n"},
        {"-f " + Q("No Such Face") + " " + list, "No Such Face"},
        {"--encoding utf-16 " + list, "byte-order mark"},
        {"--encoding klingon " + list, "unknown encoding"},
        {"--format gif " + list, "gif not in {bmp,png,c}"},
        {"--bits 4 " + list, "4 not in {1,8,24}"},
        {"--format c --bits 24 " + list, "the C file holds 1 or 8 bits a pixel, not 24"},
        {"--format c --bits 8 --c-layout columns " + list, "columns packs 8 pixels of a column in a byte, which needs --bits 1"},
        {"--c-name font " + list, "they describe the C file, which needs --format c"},
        {"--format c --c-name 8bit " + list, "\"8bit\" cannot begin the C file's names"},
        {"--format c --c-name my__font " + list, "cannot begin the C file's names"},
        {"--threshold 100 --format png " + list, "no output here is 1-bit; add --bits 1"},
        {"--threshold 256 --bits 1 " + list, "Value 256 not in range 0 to 255"},
        {"--cell-width 8 " + list, "it sets the width of --crop cell; add --crop cell"},
        {"--padding 2 " + list, "--padding: it describes the atlas, which needs --atlas NAME"},
        {"--kerning " + list, "--kerning: it describes the atlas, which needs --atlas NAME"},
        {"--atlas a/b " + list, "\"a/b\" cannot name the atlas's files in the output folder"},
        {"--atlas 'a\\b' " + list, "\"a\\b\" cannot name the atlas's files in the output folder"},
        {"--atlas " + Q("nl\nx") + " " + list, "\"nl\\x0Ax\" cannot name the atlas's files in the output folder"},
        {"--atlas " + Q("\xFF") + " " + list, "\"\\xFF\" cannot name the atlas's files in the output folder: give a UTF-8 name"},
        {"--atlas x --page-size 10x " + list, "\"10x\" is not WxH, each side 1 to 8192 pixels"},
        {"--atlas x --page-size 9000x64 " + list, "\"9000x64\" is not WxH"},
        {"--atlas x --page-size Auto " + list, "\"Auto\" is not WxH, each side 1 to 8192 pixels, such as 512x512, or auto"},
        {"--page-ink black " + list, "--page-ink: it describes the atlas, which needs --atlas NAME"},
        {"--atlas x --page-ink grey " + list, "grey not in {white,black}"},
        {"--atlas x --atlas-format yaml " + list, "yaml not in {txt,xml,json}"},
        {"--atlas x --threshold 100 " + list, "no output here is 1-bit; add --bits 1"},
        {"--sheet " + Q(dir / "nowhere/s.png") + " " + list, "the folder of the sheet"},
        {"--crop cell -o " + Q(dir.Path().string()) + " -",
         "--crop cell without --cell-width takes the widest advance of the glyphs, which needs standard input read twice"},
    };
    for (const auto& c : cases) {
        // Windows gives the arguments as UTF-16, which no byte can make invalid.
        if (ExportsOnWindows() && c.args.find("\xFF") != std::string::npos)
            continue;
        const Result r = Export(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
    EXPECT_EQ(FilesIn(dir.Path()).size(), 1u);
}

TEST(Export, UnwritableFolderEndsWithStatusOneAndNamesEachFile)
{
    INKCAST_UNPRIVILEGED_ONLY(INKCAST_EXPORT);
    TempDir dir;
    WriteBytes(dir / "list.txt", "a\nb\n");
    fs::create_directory(dir / "ro");
    fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    const std::string folder = dir / "ro";
    const Result r = Export("-o " + Q(folder) + " " + Q(dir / "list.txt"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write \"" + folder + "/a.bmp\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cannot write \"" + folder + "/b.bmp\""), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("failed: 2"), std::string::npos) << r.err;
}

TEST(Export, AFaceIsUsedByAnyNameThatFitsLogFontAndNeverSwapped)
{
    // The tests' font configuration gives IPAMincho a Japanese name of 36 bytes in UTF-8,
    // 24 in code page 932, and DejaVu Math TeX Gyre only a name of 40 bytes in any.
    TempDir dir;
    WriteBytes(dir / "list.txt", "\x88\x9F\nA\n");
    TempDir byName;
    TempDir byLongName;
    ASSERT_EQ(Export("-q -f IPAMincho -o " + Q(byName.Path().string()) + " " + Q(dir / "list.txt")).status, 0);
    const Result r = Export("-q -f 長い名前のテスト用明朝体 -o " + Q(byLongName.Path().string()) + " " + Q(dir / "list.txt"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FilesIn(byLongName.Path()).size(), 2u);
    EXPECT_TRUE(FilesIn(byLongName.Path()) == FilesIn(byName.Path()));

    const Result refused = Export("-q -f とても長い名前のテスト用数式フォントです " + Q(dir / "list.txt"));
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "inkcast-export: the face \"とても長い名前のテスト用数式フォントです\" has no name that code page 932 "
                           "can hold in 31 bytes, so no font can be made of it. Choose another face.\n");
    EXPECT_EQ(FilesIn(dir.Path()).size(), 1u);
}

TEST(Export, AListThroughAPipeAFifoOrStandardInputGivesTheFilesOfTheFile)
{
    TempDir dir;
    WriteBytes(dir / "list.txt", "あ\nA\n表\n:\nあ\n");
    TempDir byFile;
    ASSERT_EQ(Export("-q -o " + Q(byFile.Path().string()) + " " + Q(dir / "list.txt")).status, 0);
    const auto expected = FilesIn(byFile.Path());
    ASSERT_EQ(expected.size(), 4u);
    ::mkfifo((dir / "fifo").c_str(), 0600);
    struct Case {
        const char* name;
        std::string command; // {} stands for the output folder
    };
    const std::string list = Q(dir / "list.txt");
    const std::string program = Q(ExportProgram());
    const Case cases[] = {
        {"-", "cat " + list + " | " + program + " -q -o {} -"},
        {"/dev/stdin", "cat " + list + " | " + program + " -q -o {} /dev/stdin"},
        {"FIFO", "(cat " + list + " >" + Q(dir / "fifo") + " &) ; " + program + " -q -o {} " + Q(dir / "fifo")},
        {"redirected file", program + " -q -o {} - <" + list},
    };
    for (const Case& c : cases) {
        if (ExportsOnWindows() && (std::string(c.name) == "/dev/stdin" || std::string(c.name) == "FIFO"))
            continue; // names of POSIX systems' own
        TempDir out;
        std::string command = c.command;
        command.replace(command.find("{}"), 2, Q(out.Path().string()));
        EXPECT_EQ(std::system(command.c_str()), 0) << c.name;
        EXPECT_TRUE(FilesIn(out.Path()) == expected) << c.name;
    }
    const Result noFolder = Export("- <" + list);
    EXPECT_EQ(noFolder.status, 2);
    EXPECT_EQ(noFolder.err, "inkcast-export: standard input is not a file in a folder, so the glyphs need one: name it with -o.\n");
}

TEST(Export, AByteThatContradictsTheEncodingStopsTheListWithItsPlace)
{
    TempDir dir;
    // Read as UTF-8 from its start, the stream holds a CP932 あ on line 3, beyond the
    // 64 KiB that decide.
    WriteBytes(dir / "list.txt", "あ\n" + std::string(70000, 'y') + "\n\x82\xA0\n");
    TempDir out;
    const int raw = std::system(("cat " + Q(dir / "list.txt") + " | " + Q(ExportProgram()) + " -q -o " + Q(out.Path().string())
                                 + " - 2>" + Q(dir / "err"))
                                    .c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
    EXPECT_EQ(ReadBytes(dir / "err"), "inkcast-export: standard input:3:1: not valid UTF-8: the bytes 82 (hex); the start of "
                                      "the list was read as utf-8, so the rest must be too: name its encoding with "
                                      "--encoding. The list stops there.\n");
    EXPECT_EQ(FilesIn(out.Path()).size(), 2u) << "the Characters before it are exported";
    // A file is checked whole first: named UTF-8, it is refused before anything is made.
    const Result checked = Export("--encoding utf-8 -o " + Q(out.Path().string()) + " " + Q(dir / "list.txt"));
    EXPECT_EQ(checked.status, 2);
    EXPECT_EQ(checked.err, "inkcast-export: " + dir / "list.txt" + ":3:1: not valid UTF-8: the bytes 82 (hex).\n");
}

TEST(Export, ASignalStopsBetweenTwoFilesAndLeavesEveryFileWhole)
{
    for (const char* signal : {"TERM", "INT", "HUP"}) {
        // Windows has Ctrl-C (which Wine gives for SIGINT) and no other of these signals.
        if (ExportsOnWindows() && std::string(signal) != "INT") {
            std::cout << "SIG" << signal << " has no meaning on Windows; not sent\n";
            continue;
        }
        TempDir out;
        // An endless list: the export runs until it is stopped (or, should it not stop,
        // is killed after 10 seconds). timeout passes the signal on.
        const std::string command = "yes 'あ い A' | timeout -s KILL 10 " + Q(ExportProgram()) + " -a -q -o "
            + Q(out.Path().string()) + " --manifest " + Q(out / "manifest.csv") + " - 2>" + Q(out / "err")
            + " & pid=$!\n"
            // Once its three files are there, the export is busy with the endless rest. AA.bmp
            // is the last of the three in list order, so the other two are there before it.
            + "for i in $(seq 200); do [ -e " + Q(out / "AA.bmp") + " ] && break; sleep 0.05; done\n"
            + "kill -" + signal + " $pid\nwait $pid\n";
        WriteBytes(out / "run.sh", command);
        const int raw = std::system(("bash " + Q(out / "run.sh")).c_str());
        fs::remove(out / "run.sh");
        const int expected = std::string(signal) == "TERM" ? 143 : std::string(signal) == "INT" ? 130 : 129;
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, expected) << signal;
        const auto files = FilesIn(out.Path());
        std::vector<std::string> names;
        for (const auto& [name, bytes] : files)
            names.push_back(name);
        EXPECT_EQ(names, (std::vector<std::string> {"AA.bmp", "err", "manifest.csv", "あ.bmp", "い.bmp"})) << signal;
        ASSERT_EQ(files.count("manifest.csv"), 1u) << signal;
        EXPECT_NE(files.at("err").find(ExportsOnWindows() ? "stopped by Ctrl-C" : "stopped by SIG"), std::string::npos) << files.at("err");
        EXPECT_EQ(std::count(files.at("manifest.csv").begin(), files.at("manifest.csv").end(), '\n'), 4) << "a header and a row a file";
    }
}

TEST(Export, TheManifestIsWrittenWholeOrNotAtAll)
{
    TempDir dir;
    WriteBytes(dir / "list.txt", "a\nb\n");
    WriteBytes(dir / "manifest.csv", "an older manifest\n");
    const Result missing = Export("--manifest " + Q(dir / "no/manifest.csv") + " " + Q(dir / "list.txt"));
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "inkcast-export: cannot write the manifest \"" + dir / "no/manifest.csv" + "\": No such file or directory.\n");
    EXPECT_EQ(FilesIn(dir.Path()).size(), 2u) << "nothing is made";
    ASSERT_EQ(Export("-q --manifest " + Q(dir / "manifest.csv") + " " + Q(dir / "list.txt")).status, 0);
    const std::string manifest = ReadBytes(dir / "manifest.csv");
    EXPECT_EQ(manifest.rfind("file,character,", 0), 0u);
    EXPECT_EQ(std::count(manifest.begin(), manifest.end(), '\n'), 3);
    EXPECT_EQ(FilesIn(dir.Path()).size(), 4u) << "no temporary file is left";
}

TEST(Export, WhatTheUserNamesIsWrittenThroughAndNeverReplacedByAFile)
{
    // --manifest and --sheet take a path as the user means it: a device, FIFO or socket is
    // written as a stream and stays what it is; a link is followed to the file it names
    // (one not there yet too), which is replaced whole, and stays a link.
    TempDir dir;
    const std::string base = "-q -o " + Q(dir.Path().string()) + " --chars A,B ";
    ASSERT_EQ(Export(base + "--manifest " + Q(dir / "m.csv") + " --sheet " + Q(dir / "s.png")).status, 0);
    const std::map<std::string, std::string> expected{{"--manifest", ReadBytes(dir / "m.csv")}, {"--sheet", ReadBytes(dir / "s.png")}};

    std::future<std::string> socketBytes;
    struct Sink {
        const char* what;
        fs::file_type stays;
        // Makes it at `named`, in a folder of its own: what the shell runs before the
        // export, or nothing where this user cannot make it.
        std::function<std::optional<std::string>(const std::string& named)> plant;
        // The bytes that reached it once the export is over; nothing where they are gone.
        std::function<std::optional<std::string>(const std::string& named)> received;
    };
    const Sink sinks[] = {
        {"a link to a file", fs::file_type::symlink,
         [](const std::string& named) -> std::optional<std::string> {
             WriteBytes(named + "-target", "older");
             fs::create_symlink(fs::path(named).filename().string() + "-target", named);
             return "";
         },
         [](const std::string& named) -> std::optional<std::string> { return ReadBytes(named + "-target"); }},
        {"links to a name not there yet", fs::file_type::symlink,
         [](const std::string& named) -> std::optional<std::string> {
             fs::create_directory(named + "-sub");
             fs::create_symlink(named + "-link", named);
             fs::create_symlink(fs::path(named).filename().string() + "-sub/new", named + "-link");
             return "";
         },
         [](const std::string& named) -> std::optional<std::string> { return ReadBytes(named + "-sub/new"); }},
        {"a FIFO", fs::file_type::fifo,
         [](const std::string& named) -> std::optional<std::string> {
             if (::mkfifo(named.c_str(), 0600) != 0)
                 return std::nullopt;
             return "(timeout 30 cat " + Q(named) + " >" + Q(named + "-got") + "; touch " + Q(named + "-done") + ") &";
         },
         [](const std::string& named) -> std::optional<std::string> {
             for (int i = 0; i < 600 && !fs::exists(named + "-done"); ++i)
                 ::usleep(50000);
             return ReadBytes(named + "-got");
         }},
        {"a socket", fs::file_type::socket,
         [&socketBytes](const std::string& named) -> std::optional<std::string> {
             const int fd = ListenAt(named);
             if (fd < 0)
                 return std::nullopt;
             socketBytes = std::async(std::launch::async, [fd] {
                 std::string bytes;
                 pollfd waiting{fd, POLLIN, 0};
                 const int peer = ::poll(&waiting, 1, 30000) == 1 ? ::accept(fd, nullptr, nullptr) : -1;
                 char buffer[4096];
                 for (ssize_t n; peer >= 0 && (n = ::read(peer, buffer, sizeof buffer)) > 0;)
                     bytes.append(buffer, static_cast<std::size_t>(n));
                 ::close(peer);
                 ::close(fd);
                 return bytes;
             });
             return "";
         },
         [&socketBytes](const std::string&) -> std::optional<std::string> { return socketBytes.get(); }},
        {"a device", fs::file_type::character,
         [](const std::string& named) -> std::optional<std::string> {
             if (!MakeDevice(named, 3))
                 return std::nullopt;
             return "";
         },
         [](const std::string&) -> std::optional<std::string> { return std::nullopt; }},
    };
    std::string skipped;
    for (const auto& [option, bytes] : expected) {
        for (const Sink& sink : sinks) {
            TempDir at;
            const std::string named = at / "named";
            const std::optional<std::string> before = sink.plant(named);
            if (!before) {
                skipped += option + " to " + sink.what + ": " + CannotMakeReason() + "\n";
                continue;
            }
            const Result r = Export(base + option + " " + Q(named), *before);
            EXPECT_EQ(r.status, 0) << option << " to " << sink.what << "\n" << r.err;
            EXPECT_EQ(fs::symlink_status(named).type(), sink.stays) << option << " to " << sink.what;
            if (const std::optional<std::string> got = sink.received(named)) {
                EXPECT_TRUE(*got == bytes) << option << " to " << sink.what << " received " << got->size() << " bytes";
            }
        }
    }
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

TEST(Export, AFailedWriteToStandardOutputOrADeviceIsSaidAndEndsWithStatusOne)
{
    // Standard output on a full device of the test's own, or on a pipe whose reader is
    // gone (SIGPIPE ignored, as a caller may leave it); the manifest named on the device.
    TempDir dir;
    const std::string full = dir / "full";
    const bool device = MakeDevice(full, 7);
    const std::string reason = device ? "" : CannotMakeReason();
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    const std::string toDevice = ">" + Q(full);
    const std::string toPipe = ">&" + std::to_string(ends[1]);
    const std::string run = " -q -o " + Q(dir / "out") + " --chars A,B ";
    const std::string noSpace = "inkcast-export: write error: No space left on device\n";
    const std::string brokenPipe = "inkcast-export: write error: Broken pipe\n";
    struct Case {
        std::string args;
        std::string redirect; // of standard output
        std::string message;
    } const cases[] = {
        {"-n" + run, toDevice, noSpace},
        {run + "--manifest -", toDevice, noSpace},
        {"--list-fonts", toDevice, noSpace},
        {run + "--manifest " + Q(full), "", "inkcast-export: cannot write the manifest \"" + full + "\": No space left on device.\n"},
        {"-n" + run, toPipe, brokenPipe},
        {run + "--manifest -", toPipe, brokenPipe},
        {"--list-fonts", toPipe, brokenPipe},
    };
    for (const Case& c : cases) {
        // Windows has no device nodes.
        if ((!device || ExportsOnWindows()) && c.message != brokenPipe)
            continue;
        const Result r = RunWith("trap '' PIPE;", c.args, c.redirect + " </dev/null");
        EXPECT_EQ(r.status, 1) << c.args << " " << c.redirect;
        // Wine tells a write to a pipe whose reader is gone by an error of its own, where
        // Windows gives ERROR_NO_DATA (a broken pipe).
        if (ExportsOnWindows())
            EXPECT_EQ(r.err.rfind("inkcast-export: write error: ", 0), 0u) << c.args << " " << c.redirect << "\n" << r.err;
        else
            EXPECT_EQ(r.err, c.message) << c.args << " " << c.redirect;
    }
    ::close(ends[1]);
    if (ExportsOnWindows())
        GTEST_SKIP() << "the cases of a full device: Windows has no device nodes";
    if (!device)
        GTEST_SKIP() << "the cases of a full device: " << reason;
}

TEST(Export, RunAgainOverAFifoASocketOrADeviceItReplacesThemAndNeverWaits)
{
    // Run again, an export compares a file already there with the bytes it would write;
    // a name that holds anything but a regular file is replaced as a missing file would
    // be, without waiting on it (timeout ends a run that would wait forever).
    struct Kind {
        const char* name;
        std::function<bool(const std::string&)> plant;
    };
    const Kind kinds[] = {
        {"FIFO", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }},
        {"socket", [](const std::string& path) { const int fd = ListenAt(path); return fd >= 0 && ::close(fd) == 0; }},
        {"device", [](const std::string& path) { return MakeDevice(path, 3); }},
    };
    std::string skipped;
    for (const Kind& kind : kinds) {
        TempDir out;
        const std::string args = "-q -o " + Q(out.Path().string()) + " --chars A,B,C";
        ASSERT_EQ(Export(args).status, 0) << kind.name;
        const auto before = FilesIn(out.Path());
        fs::remove(out / "BB.bmp");
        if (!kind.plant(out / "BB.bmp")) {
            skipped += std::string(kind.name) + ": " + CannotMakeReason() + "\n";
            continue;
        }
        const Result again = Export(args, "timeout -s KILL 20");
        EXPECT_EQ(again.status, 0) << kind.name << " (124 or more: it waited)\n" << again.err;
        if (!fs::is_regular_file(fs::symlink_status(out / "BB.bmp"))) {
            ADD_FAILURE() << kind.name << " is left in place of BB.bmp";
            continue;
        }
        EXPECT_TRUE(FilesIn(out.Path()) == before) << kind.name;
    }
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

TEST(Export, CharactersNamedOnTheCommandLineFollowTheList)
{
    TempDir dir;
    WriteBytes(dir / "list.txt", "B\nあ\n");
    // The list's Characters first, then each --chars value's and set's in the order given, each once;
    // what code page 932 lacks is left out with a word.
    const Result r = Export("-n -q --chars 'U+3041-U+3043,C-A' --charset ascii --chars 'A-B,€' " + Q(dir / "list.txt"));
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> names;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        names.push_back(line.substr(line.rfind('/') + 1, line.find('\t') - line.rfind('/') - 1));
    // The set's space has no ink, so no file.
    ASSERT_EQ(names.size(), 2u + 2 + 2 + 91u + 1);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 8),
              (std::vector<std::string>{"BB.bmp", "あ.bmp", "ぁ.bmp", "ぃ.bmp", "AA.bmp", "CC.bmp", "!.bmp", "dquote.bmp"}));
    EXPECT_EQ(names.back(), "€.bmp");
    EXPECT_EQ(r.err, "");
}

TEST(Export, AFontFileIsAFaceOfItsOwnForTheRun)
{
    TempDir byName;
    TempDir byFile;
    const std::string chars = " --chars 'あ,A,g' ";
    ASSERT_EQ(Export("-q -f @IPAGothic -o " + Q(byName.Path().string()) + chars).status, 0);
    const Result r = Export("-q -f @/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf -o " + Q(byFile.Path().string()) + chars);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FilesIn(byFile.Path()).size(), 3u);
    EXPECT_TRUE(FilesIn(byFile.Path()) == FilesIn(byName.Path()));
    // A font that no installed face is, by its file alone.
    TempDir strike;
    const Result own = Export("-q --manifest - -o " + Q(strike.Path().string()) + " -f " + Q(INKCAST_TEST_DATA "/fonts/InkcastStrike.ttf")
                              + " --chars A");
    EXPECT_EQ(own.status, 0) << own.err;
    EXPECT_TRUE(fs::exists(strike / "AA.bmp"));
}

TEST(Export, TheFontSetIsEveryCodePointTheFaceMaps)
{
    // The tests' own font maps A, é, 가 and, in its subtable beyond the BMP alone, 𠀋; B
    // goes to the missing glyph. Each is drawn once, in code point order.
    TempDir dir;
    const Result r = Export("-n -q -o " + Q(dir / "out") + " -f " + Q(INKCAST_TEST_DATA "/fonts/InkcastCmap.ttf") + " --charset font");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string out = dir / "out/";
    EXPECT_EQ(r.out, out + "AA.bmp\tA\tU+0041\n" + out + "é.bmp\té\tU+00E9\n" + out + "가.bmp\t가\tU+AC00\n" + out
                         + "𠀋.bmp\t𠀋\tU+2000B\n");
}

TEST(Export, AFaceIndexIsOneOfTheFacesOfItsCollectionAndNumbersAreDecimal)
{
    TempDir dir;
    const std::string strike = ReadBytes(INKCAST_TEST_DATA "/fonts/InkcastStrike.ttf");
    WriteBytes(dir / "two.ttc", Collection({strike, strike}));
    const std::string common = "-q --chars A -f " + Q(dir / "two.ttc") + " -o " + Q(dir / "out");
    const Result second = Export(common + " --face-index 1");
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(fs::exists(dir / "out/AA.bmp"));
    for (const char* index : {"2", "99"}) {
        const Result beyond = Export(common + " --face-index " + index);
        EXPECT_EQ(beyond.status, 2) << index;
        EXPECT_EQ(beyond.err, "inkcast-export: cannot use the font file \"" + dir / "two.ttc" + "\": the file holds 2 faces, numbered from 0.\n")
            << index;
    }
    const Result single = Export("-q --chars A -o " + Q(dir / "out") + " --face-index 1 -f " + Q(INKCAST_TEST_DATA "/fonts/InkcastStrike.ttf"));
    EXPECT_NE(single.err.find(": the file holds 1 face, numbered from 0."), std::string::npos) << single.err;

    // Leading zeros are decimal, not octal: 010 is ten pixels.
    const Result ten = Export("-n --chars A --manifest - --pixels 10 -o " + Q(dir / "out"));
    const Result zeros = Export("-n --chars A --manifest - --pixels 010 -o " + Q(dir / "out"));
    EXPECT_EQ(zeros.status, 0) << zeros.err;
    EXPECT_EQ(zeros.out, ten.out);
    EXPECT_NE(zeros.out, Export("-n --chars A --manifest - --pixels 8 -o " + Q(dir / "out")).out);
}

TEST(Export, AFaceNameDrawsAFontOfItsOwnLegacyFamily)
{
    // The condensed and light DejaVu fonts share the typographic family of the others.
    struct Case {
        std::string name;
        std::string style;
        std::string file;
        std::string sibling; // of the same typographic family, not of the name's face
    };
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    const Case cases[] = {
        {"DejaVu Serif", "", "DejaVuSerif.ttf", "DejaVuSerifCondensed.ttf"},
        {"DejaVu Serif Condensed", "--bold", "DejaVuSerifCondensed-Bold.ttf", "DejaVuSerif-Bold.ttf"},
        {"DejaVu Sans Light", "", "DejaVuSans-ExtraLight.ttf", "DejaVuSans.ttf"},
    };
    for (const Case& c : cases) {
        const auto draw = [&](const std::string& font) {
            TempDir out;
            const Result r = Export("-q " + c.style + " -f " + Q(font) + " --pixels 24 --chars 'A,g' -o " + Q(out.Path().string()));
            EXPECT_EQ(r.status, 0) << font << ": " << r.err;
            return FilesIn(out.Path());
        };
        const auto byName = draw(c.name);
        EXPECT_EQ(byName.size(), 2u) << c.name;
        EXPECT_TRUE(byName == draw(dejavu + c.file)) << c.name << " " << c.style;
        EXPECT_FALSE(byName == draw(dejavu + c.sibling)) << c.name << " " << c.style;
    }
}

TEST(Export, NamesAfterTheCodePointAreAscii)
{
    TempDir out;
    const Result r = Export("-q --names codepoint -o " + Q(out.Path().string()) + " --chars 'あ,A,a,:,.' --format png --format bmp");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> names;
    for (const auto& [name, bytes] : FilesIn(out.Path()))
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"U+002E.bmp", "U+002E.png", "U+003A.bmp", "U+003A.png", "U+0041.bmp", "U+0041.png",
                                               "U+0061.bmp", "U+0061.png", "U+3042.bmp", "U+3042.png"}));
}

TEST(Export, AnAutomaticSurfaceKeepsLargeGlyphsWhole)
{
    // At 300 pixels the cell is taller than the window's 240 rows: a descender is cut.
    const auto lowestInkRow = [](const std::string& bmp) {
        const Image image = ReadBmp(bmp);
        EXPECT_EQ(image.error, "");
        for (int y = image.height - 1; y >= 0; --y) {
            for (int x = 0; x < image.width; ++x) {
                const std::uint8_t* rgb = image.At(x, y);
                if (rgb[0] != 0xFF || rgb[1] != 0xFF || rgb[2] != 0xFF)
                    return y;
            }
        }
        return -1;
    };
    TempDir cut;
    TempDir whole;
    const Result small = Export("--pixels 300 -f IPAGothic --chars g -o " + Q(cut.Path().string()));
    EXPECT_EQ(small.status, 0);
    EXPECT_NE(small.err.find("the ink of 1 glyphs reached the edge of the 320x240 drawing surface, which may have cut them; "
                             "--surface auto makes it as large as the glyphs need"),
              std::string::npos)
        << small.err;
    const Result large = Export("--pixels 300 -f IPAGothic --surface auto --chars g -o " + Q(whole.Path().string()));
    EXPECT_EQ(large.status, 0);
    EXPECT_EQ(large.err.find("edge"), std::string::npos) << large.err;
    EXPECT_EQ(lowestInkRow(ReadBytes(cut / "g.bmp")), 239);
    EXPECT_GT(lowestInkRow(ReadBytes(whole / "g.bmp")), 260);
}

TEST(Export, AFallbackFaceDrawsWhatTheFaceLacksOnItsBaseline)
{
    TempDir out;
    TempDir mincho;
    const Result r = Export("-q --manifest - -f 'DejaVu Sans' --fallback IPAMincho --pixels 24 -o " + Q(out.Path().string())
                            + " --chars 'あ,A'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(",U+3042,82A0,"), std::string::npos);
    EXPECT_NE(r.out.find(",yes,written,IPAMincho\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(",no,written,DejaVu Sans\n"), std::string::npos) << r.out;
    // あ keeps DejaVu Sans's cell height (28 rows at 24 pixels), and IPAMincho's pixels.
    const std::string a = ReadBytes(out / "あ.bmp");
    const Image aImage = ReadBmp(a);
    ASSERT_EQ(aImage.error, "");
    EXPECT_EQ(aImage.height, 28);
    ASSERT_EQ(Export("-q -f IPAMincho --pixels 24 -o " + Q(mincho.Path().string()) + " --chars あ").status, 0);
    const std::string own = ReadBytes(mincho / "あ.bmp");
    EXPECT_EQ(aImage.width, ReadBmp(own).width) << "the same ink columns";
    EXPECT_NE(a, own) << "another cell";
}

TEST(Export, TheManifestHasARowForEveryCharacterWithWhatBecameOfIt)
{
    // DejaVu Sans has no kana, and draws its missing-glyph box for U+0001, which no file
    // name can hold.
    const auto rowsOf = [](const std::string& csv) {
        std::vector<std::string> rows;
        std::istringstream lines(csv);
        for (std::string line; std::getline(lines, line);)
            rows.push_back(line);
        return rows;
    };
    TempDir out;
    const Result r = Export("--manifest - -f 'DejaVu Sans' -o " + Q(out.Path().string()) + " --chars 'A,U+0001'");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> rows = rowsOf(r.out);
    ASSERT_EQ(rows.size(), 3u) << r.out;
    EXPECT_EQ(rows[1].rfind(out / "AA.bmp,A,U+0041,41,", 0), 0u) << rows[1];
    EXPECT_TRUE(rows[1].ends_with(",no,written,DejaVu Sans")) << rows[1];
    EXPECT_EQ(rows[2].rfind(",\x01,U+0001,01,", 0), 0u) << rows[2];
    EXPECT_TRUE(rows[2].ends_with(",yes,no file name,DejaVu Sans")) << rows[2];
    EXPECT_NE(r.err.find("no file for: U+0001 (no file name)\n"), std::string::npos) << r.err;

    const Result skipped = Export("--manifest - --skip-missing -f 'DejaVu Sans' -o " + Q(out.Path().string()) + " --chars あ");
    const std::vector<std::string> kana = rowsOf(skipped.out);
    ASSERT_EQ(kana.size(), 2u) << skipped.out;
    EXPECT_EQ(kana[1].rfind(",あ,U+3042,82A0,", 0), 0u) << kana[1];
    EXPECT_TRUE(kana[1].ends_with(",yes,lacking from the face,DejaVu Sans")) << kana[1];
    EXPECT_NE(skipped.err.find("no file for: あ U+3042 (lacking from the face)\n"), std::string::npos) << skipped.err;
}

TEST(Export, ACharacterTheCodePageDoesNotMapIsShownByItsBytes)
{
    // In every-character mode the lead byte 0xE9 takes the line break as its second
    // byte; code page 932 maps neither that pair nor 0x85 0x40.
    TempDir dir;
    WriteBytes(dir / "list.txt", "\xE9\n\x85\x40");
    const Result r = Export("-a --manifest - " + Q(dir / "list.txt"));
    EXPECT_EQ(r.status, 0) << r.err;
    const auto rows = ManifestRows(r.out);
    ASSERT_EQ(rows.size(), 2u) << r.out;
    for (const auto& [row, shown, bytes] : {std::tuple{rows[0], "0xE9 0x0A", "E90A"}, std::tuple{rows[1], "0x85 0x40", "8540"}}) {
        EXPECT_EQ(row[1], shown);
        EXPECT_EQ(row[2], "") << shown << ": no code point";
        EXPECT_EQ(row[3], bytes);
    }
    EXPECT_NE(r.err.find("no file for: 0xE9 0x0A (" + rows[0][11] + "), 0x85 0x40 ("), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("U+0000"), std::string::npos) << r.err;
}

TEST(Export, PlainerMessagesAndWhatADryRunWrites)
{
    TempDir dir;
    WriteBytes(dir / "list.txt", "A\n");
    // Half points as the font dialog takes them.
    TempDir half;
    TempDir pixels;
    ASSERT_EQ(Export("-q -s 10.5 -o " + Q(half.Path().string()) + " " + Q(dir / "list.txt")).status, 0);
    ASSERT_EQ(Export("-q --pixels 14 -o " + Q(pixels.Path().string()) + " " + Q(dir / "list.txt")).status, 0);
    EXPECT_TRUE(FilesIn(half.Path()) == FilesIn(pixels.Path()));
    // One prefix and one hint for a mistake on the command line.
    const Result unknown = Export("--frobnicate " + Q(dir / "list.txt"));
    EXPECT_EQ(unknown.err, "inkcast-export: The following argument was not expected: --frobnicate\n"
                           "Run inkcast-export --help for the options.\n");
    // A dry run makes neither the folder nor the manifest; without it both are made.
    const Result dry = Export("-n -o " + Q(dir / "new/glyphs") + " --manifest " + Q(dir / "m.csv") + " " + Q(dir / "list.txt"));
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_NE(dry.err.find("the output folder " + dir / "new/glyphs" + " would be made"), std::string::npos) << dry.err;
    EXPECT_EQ(FilesIn(dir.Path()).size(), 1u);
    const Result made = Export("-o " + Q(dir / "new/glyphs") + " --manifest " + Q(dir / "m.csv") + " " + Q(dir / "list.txt"));
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.err.find("made the output folder " + dir / "new/glyphs"), std::string::npos) << made.err;
    EXPECT_TRUE(fs::exists(dir / "new/glyphs/AA.bmp"));
    EXPECT_TRUE(fs::exists(dir / "m.csv"));
}

TEST(Export, ARefusedRunLeavesNoFolderBehind)
{
    // The output folder is made once everything is checked, when the first file is about
    // to be written; what needs it made and refuses the run takes it away again.
    TempDir dir;
    WriteBytes(dir / "bad.txt", "\x82\xA0\n");
    const std::string out = "-o " + Q(dir / "new/glyphs") + " ";
    struct Case {
        std::string args;
        std::string input;
        std::string message;
    } const cases[] = {
        {out + "-f 'No Such Fase' --chars A", "</dev/null", "no installed face is named \"No Such Fase\""},
        {out + "--encoding utf-8 " + Q(dir / "bad.txt"), "</dev/null", "not valid UTF-8"},
        {out + "-", "<&-", "standard input: Bad file descriptor"},
        {out + "--chars A --manifest " + Q(dir / "no/m.csv"), "</dev/null", "cannot write the manifest"},
        {out + "--chars A --sheet " + Q(dir / "no/s.png"), "</dev/null", "the folder of the sheet"},
    };
    for (const Case& c : cases) {
        // A process started without standard input: Wine gives the Windows program one.
        if (ExportsOnWindows() && c.input == "<&-")
            continue;
        const Result r = RunWith("", c.args, c.input);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_FALSE(fs::exists(dir / "new")) << c.args;
    }
    // A manifest and a sheet inside the folder it makes are written there.
    const Result made = Export(out + "--chars A --manifest " + Q(dir / "new/glyphs/m.csv") + " --sheet " + Q(dir / "new/glyphs/s.png"));
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.err.find("made the output folder " + dir / "new/glyphs"), std::string::npos) << made.err;
    EXPECT_EQ(FilesIn(dir / "new/glyphs").size(), 3u);
}

TEST(Export, ARunRefusedForWantOfMemoryLeavesNoFolderBehind)
{
    // Within 700 MB of address space, a drawing surface of 20000x20000 pixels (1.6 GB)
    // cannot be made.
    const std::string limit = "ulimit -v 700000;";
    if (RunWith(limit, "--version", ">/dev/null").status != 0)
        GTEST_SKIP() << "inkcast-export cannot start within 700 MB of address space here (a sanitizer's build reserves more)";
    TempDir dir;
    const Result r = RunWith(limit, "-o " + Q(dir / "new/glyphs") + " --surface 20000x20000 --chars A", "</dev/null");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot make the drawing surface of 20000x20000"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "new"));
}

namespace {

/// Runs `command` (for the shell); its exit status, and what it printed in `out`.
int Shell(const std::string& command, std::string* out = nullptr)
{
    TempDir io;
    const int raw = std::system((command + " >'" + (io / "out") + "' 2>&1 </dev/null").c_str());
    if (out != nullptr)
        *out = ReadBytes(io / "out");
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

/// An exFAT file system, whose names fold case beyond ASCII as Windows' do, made in an
/// image of the test's own and mounted through FUSE on a folder of its own; Reason says
/// why none could be.
class ExfatMount {
public:
    ExfatMount()
    {
        const std::string image = dir_ / "exfat.img";
        std::string said;
        if (::geteuid() != 0) {
            reason_ = "mounting needs root";
        } else if (Shell("{ command -v mkfs.exfat && command -v mount.exfat-fuse && command -v losetup; }", &said) != 0) {
            reason_ = "mkfs.exfat (exfatprogs), mount.exfat-fuse (exfat-fuse) or losetup is missing";
        } else if (Shell("{ truncate -s 16M '" + image + "' && mkfs.exfat '" + image + "'; }", &said) != 0) {
            reason_ = "mkfs.exfat failed: " + said;
        } else if (Shell("losetup -f --show '" + image + "'", &loop_) != 0) {
            reason_ = "no loop device: " + loop_;
            loop_.clear();
        } else {
            loop_.erase(loop_.find_last_not_of('\n') + 1);
            fs::create_directory(Path());
            if (Shell("timeout 20 mount.exfat-fuse '" + loop_ + "' '" + Path().string() + "'", &said) != 0)
                reason_ = "mount.exfat-fuse failed: " + said;
            else
                mounted_ = true;
        }
    }
    ~ExfatMount()
    {
        if (mounted_)
            Shell("umount '" + Path().string() + "'");
        if (!loop_.empty())
            Shell("losetup -d '" + loop_ + "'");
    }
    ExfatMount(const ExfatMount&) = delete;
    ExfatMount& operator=(const ExfatMount&) = delete;

    const std::string& Reason() const { return reason_; }
    fs::path Path() const { return dir_.Path() / "mnt"; }

private:
    TempDir dir_;
    std::string loop_;
    std::string reason_;
    bool mounted_ = false;
};

} // namespace

TEST(Export, InAFolderThatFoldsCaseNoFileOfAnExportReplacesAnother)
{
    // Every folder folds case on Windows; on Linux an exFAT volume does.
    std::optional<ExfatMount> exfat;
    std::optional<TempDir> windowsFolder;
    fs::path folding;
    if (ExportsOnWindows()) {
        folding = windowsFolder.emplace().Path();
    } else {
        if (!exfat.emplace().Reason().empty())
            GTEST_SKIP() << "no folder that folds case: " << exfat->Reason();
        folding = exfat->Path();
    }
    // Each pair is one name there; Α and Ａ draw the same bytes in IPAGothic.
    const std::string chars = " -f IPAGothic --format bmp --format png --chars 'Ａ,ａ,Α,α,Д,д,A,a,あ'";
    // The files as a folder that keeps case holds them: the Linux build's, which draws
    // these glyphs as Windows does.
    TempDir plain;
    ASSERT_EQ(Export("-q -o " + Q(plain.Path().string()) + chars, "", INKCAST_EXPORT).status, 0);
    const std::map<std::string, std::string> plainFiles = FilesIn(plain.Path());
    ASSERT_EQ(plainFiles.size(), 18u);
    const std::map<std::string, std::string> byCodePoint{{"ａ", "U+FF41"}, {"α", "U+03B1"}, {"д", "U+0434"}};
    const auto nameThere = [&byCodePoint](const std::string& name) {
        const std::string stem = name.substr(0, name.find('.'));
        const auto renamed = byCodePoint.find(stem);
        return renamed == byCodePoint.end() ? name : renamed->second + name.substr(stem.size());
    };

    for (const std::string jobs : {"1", "2"}) {
        const fs::path out = folding / ("j" + jobs);
        const Result r = Export("--manifest - -j " + jobs + " -o " + Q(out.string()) + chars);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::map<std::string, std::string> files = FilesIn(out);
        EXPECT_EQ(files.size(), plainFiles.size()) << "-j " << jobs;
        for (const auto& [name, bytes] : plainFiles) {
            const auto there = files.find(nameThere(name));
            ASSERT_NE(there, files.end()) << nameThere(name) << " with -j " << jobs;
            // The Windows build's PNG encoder compresses otherwise: the same image.
            if (ExportsOnWindows() && name.ends_with(".png"))
                EXPECT_EQ(ReadPng(there->second), ReadPng(bytes)) << nameThere(name) << " holds the glyph of " << name << " with -j " << jobs;
            else
                EXPECT_EQ(there->second, bytes) << nameThere(name) << " holds the glyph of " << name << " with -j " << jobs;
        }
        for (const std::vector<std::string>& row : ManifestRows(r.out)) {
            ASSERT_GE(row.size(), 2u);
            EXPECT_EQ(row[0], (out / nameThere(row[1] == "A" ? "AA.bmp" : row[1] + ".bmp")).string()) << "-j " << jobs;
        }
        EXPECT_NE(r.err.find("names changed, each showing another file of this export where the output folder folds case: "
                             "ａ.bmp as U+FF41.bmp, ａ.png as U+FF41.png, α.bmp as U+03B1.bmp, α.png as U+03B1.png, "
                             "д.bmp as U+0434.bmp, and 1 more\n"),
                  std::string::npos)
            << r.err;
    }

    // Run again into the folder it filled, its files from before: the same files.
    const fs::path again = folding / "j1";
    const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    for (const auto& entry : fs::directory_iterator(again))
        ASSERT_EQ(::utimensat(AT_FDCWD, entry.path().c_str(), past, 0), 0);
    ASSERT_EQ(Export("-q -o " + Q(again.string()) + chars).status, 0);
    std::set<std::string> expected;
    for (const auto& [name, bytes] : plainFiles)
        expected.insert(nameThere(name));
    std::set<std::string> names;
    for (const auto& [name, bytes] : FilesIn(again))
        names.insert(name);
    EXPECT_EQ(names, expected);
}

TEST(Export, TheSameListGivesTheSameNamesOnLinuxAndWindows)
{
    if (!ExportsOnWindows())
        GTEST_SKIP() << "compares the Windows build with this one: the Windows build's tests run it";
    // Names of every kind: a doubled capital, words for what no file name may hold, double-
    // byte and half-width characters, and characters beyond the code page.
    TempDir dir;
    WriteBytes(dir / "list.txt", "A\nz\n:\n\\\n*\n?\n\"\n<\n>\n|\n/\n.\n\x82\xa0\n\xb1\n\x81\x40\n\x83\x41\n");
    const std::string args = " --manifest - --chars 'U+00E9,U+4E1F,U+1F600' " + Q(dir / "list.txt");
    TempDir linux, windows;
    const Result onLinux = Export("-o " + Q(linux.Utf8()) + args, "", INKCAST_EXPORT);
    const Result onWindows = Export("-o " + Q(windows.Utf8()) + args);
    ASSERT_EQ(onLinux.status, 0) << onLinux.err;
    ASSERT_EQ(onWindows.status, 0) << onWindows.err;
    std::vector<std::string> linuxNames, windowsNames;
    for (const auto& [name, bytes] : FilesIn(linux.Path()))
        linuxNames.push_back(name);
    for (const auto& [name, bytes] : FilesIn(windows.Path()))
        windowsNames.push_back(name);
    EXPECT_EQ(windowsNames, linuxNames);
    EXPECT_GE(linuxNames.size(), 15u);
    const auto column = [](const std::string& manifest, std::size_t field) {
        std::vector<std::string> values;
        for (const std::vector<std::string>& row : ManifestRows(manifest))
            values.push_back(row.size() > field ? row[field] : "");
        return values;
    };
    EXPECT_EQ(column(onWindows.out, 1), column(onLinux.out, 1)) << "the characters, in the same order";
    EXPECT_EQ(column(onWindows.out, 2), column(onLinux.out, 2));
}

TEST(Export, EveryWorkerCountWritesWhatOneWorkerWrites)
{
    // Every output, a fallback face, Characters without ink, without a name, and left out.
    TempDir dir;
    WriteBytes(dir / "list.txt", "\x01\n\x81\x40\n€\n");
    const std::string args = " --manifest - -f 'DejaVu Sans' --fallback IPAGothic --format bmp --format png --format c --atlas atlas"
                             " --kerning --charset kana --chars 'A-Z,U+0001' --charset jis-level1 " + Q(dir / "list.txt");
    std::optional<Result> one;
    std::map<std::string, std::string> oneFiles;
    for (const char* jobs : {"1", "2", "3"}) {
        TempDir out;
        const Result r = Export(std::string("-j ") + jobs + " -o " + Q(out.Path().string()) + " --sheet " + Q(out / "sheet.png") + args);
        EXPECT_EQ(r.status, 0) << jobs << r.err;
        std::string manifest = r.out;
        for (std::size_t at; (at = manifest.find(out.Path().string())) != std::string::npos;)
            manifest.replace(at, out.Path().string().size(), "OUT");
        const auto files = FilesIn(out.Path());
        if (!one) {
            one = Result{r.status, manifest, r.err};
            oneFiles = files;
            EXPECT_GT(files.size(), 6000u);
            continue;
        }
        EXPECT_EQ(manifest, one->out) << jobs;
        EXPECT_EQ(r.err, one->err) << jobs;
        EXPECT_TRUE(files == oneFiles) << jobs << " workers";
    }
}

TEST(Export, CharactersTheFaceLacksAreDrawnOrSkipped)
{
    TempDir dir;
    WriteBytes(dir / "list.txt", "\x82\xA0\nA\n");
    const std::string args = "-f 'DejaVu Sans' --manifest - " + Q(dir / "list.txt");
    const Result drawn = Export(args);
    EXPECT_EQ(drawn.status, 0);
    const auto row = drawn.out.find(",U+3042,82A0,");
    ASSERT_NE(row, std::string::npos) << drawn.out;
    const std::string rowText = drawn.out.substr(row, drawn.out.find('\n', row) - row);
    EXPECT_NE(rowText.find(",yes,written,DejaVu Sans"), std::string::npos) << "DejaVu Sans has no kana: " << rowText;
    EXPECT_NE(drawn.err.find("files written: 2; no ink: 0; lacking from the face: 1;"), std::string::npos) << drawn.err;
    EXPECT_TRUE(fs::exists(dir / "あ.bmp"));
    fs::remove(dir / "あ.bmp");
    const Result skipped = Export("--skip-missing " + args);
    EXPECT_NE(skipped.err.find("files written: 1; no ink: 0; lacking from the face: 1 (skipped);"), std::string::npos)
        << skipped.err;
    EXPECT_FALSE(fs::exists(dir / "あ.bmp"));
}

TEST(Export, HelpVersionAndFontList)
{
    const Result help = Export("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* part : {"--output", "--pixels", "--dry-run", "--manifest", "--skip-missing", "Exit status"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    const Result version = Export("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "inkcast-export " INKCAST_VERSION "\n");
    const Result fonts = Export("--list-fonts");
    EXPECT_EQ(fonts.status, 0);
    EXPECT_NE(fonts.out.find("IPAゴシック\n@IPAゴシック\n"), std::string::npos) << fonts.out;
}

TEST(Export, WithoutTheNewOptionsTheFilesAreTheTwentyFourBitBmpsOfTheInk)
{
    // The tests of the rendering pin these files byte for byte; the options that name
    // the defaults change nothing.
    TempDir dir;
    WriteBytes(dir / "list.txt", kCp932List + "i\ng\n");
    TempDir plain;
    TempDir named;
    ASSERT_EQ(Export("-q --pixels 20 -o " + Q(plain.Path().string()) + " " + Q(dir / "list.txt")).status, 0);
    ASSERT_EQ(Export("-q --pixels 20 --format bmp --bits 24 --crop ink --format bmp -o " + Q(named.Path().string()) + " "
                     + Q(dir / "list.txt"))
                  .status,
              0);
    EXPECT_EQ(FilesIn(plain.Path()).size(), 6u);
    EXPECT_TRUE(FilesIn(plain.Path()) == FilesIn(named.Path()));
}

namespace {

/// The first and last columns of a BMP image that hold a pixel other than white.
std::pair<int, int> InkColumns(const Image& image)
{
    int first = image.width, last = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* rgb = image.At(x, y);
            if (rgb[0] != 0xFF || rgb[1] != 0xFF || rgb[2] != 0xFF) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

} // namespace

TEST(Export, TheCropDecidesTheColumnsOfEveryFileAndTheManifestFollows)
{
    // IPAPGothic is proportional: "i" is narrow with side bearings, "W" and あ wide.
    TempDir dir;
    WriteBytes(dir / "list.txt", "i\nW\n\x82\xA0\n");
    const std::string list = Q(dir / "list.txt");
    const std::string base = "-q -f IPAPGothic --pixels 24 --manifest - ";
    const auto ink = ManifestRows(Export(base + list).out);
    ASSERT_EQ(ink.size(), 3u);
    int widest = 0;
    for (const auto& row : ink)
        widest = std::max(widest, std::stoi(row[9]));
    EXPECT_GT(std::stoi(ink[0][4]), 0) << "i has a left side bearing";

    // A FIFO is read once, as it comes: its cell needs --cell-width.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const std::string feedFifo = "cat " + list + " >" + Q(dir / "fifo") + " &";
    struct Case {
        std::string options;
        std::string input;       // the list, as given to the program
        std::string environment; // what runs before it
        std::function<int(const std::vector<std::string>&)> width;
    } const cases[] = {
        {"--crop advance", list, "", [](const auto& row) { return std::stoi(row[9]); }},
        {"--crop cell", list, "", [widest](const auto&) { return widest; }},
        {"--crop cell --cell-width 13", list, "", [](const auto&) { return 13; }},
        {"--crop cell --cell-width 13 -o " + Q(dir.Path().string()), Q(dir / "fifo"), feedFifo, [](const auto&) { return 13; }},
    };
    for (const Case& c : cases) {
        if (ExportsOnWindows() && c.input == Q(dir / "fifo"))
            continue; // FIFOs have no meaning on Windows
        const ExportResult r = Export(base + c.options + " " + c.input, c.environment);
        ASSERT_EQ(r.status, 0) << c.options << r.err;
        const auto rows = ManifestRows(r.out);
        ASSERT_EQ(rows.size(), 3u) << c.options;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i][4], "0") << c.options << ": the box starts at the pen";
            EXPECT_EQ(std::stoi(rows[i][5]), c.width(rows[i])) << c.options << " " << rows[i][1];
            EXPECT_EQ(rows[i][6], ink[i][6]) << c.options << ": the full cell height";
            // Each file holds the columns the manifest says, its ink where the ink crop has it.
            const Image file = ReadBmp(ReadBytes(rows[i][0]));
            ASSERT_EQ(file.error, "") << c.options << " " << rows[i][1];
            EXPECT_EQ(file.width, std::stoi(rows[i][5]));
            const int inkLeft = std::stoi(ink[i][4]);
            const int inkRight = std::min(inkLeft + std::stoi(ink[i][5]), std::stoi(rows[i][5])) - 1;
            EXPECT_EQ(InkColumns(file), std::make_pair(inkLeft, inkRight)) << c.options << " " << rows[i][1];
        }
    }
}

TEST(Export, SeveralOutputsTakeEachGlyphAndEachFailureIsNamedOnce)
{
    TempDir dir;
    WriteBytes(dir / "list.txt", "A\nb\n");
    fs::create_directory(dir / "AA.png"); // a folder holds the PNG's name
    const ExportResult r = Export("--format png --format c --format bmp --manifest - " + Q(dir / "list.txt"));
    EXPECT_EQ(r.status, 1);
    const std::string o = dir.Path().string() + "/";
    EXPECT_EQ(r.err, "inkcast-export: cannot write \"" + o + "AA.png\": Is a directory\n"
                     "files written: 4; no ink: 0; lacking from the face: 0; no file name: 0; failed: 1\n");
    // The manifest names the BMP files, whatever the order of the formats.
    const auto rows = ManifestRows(r.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], o + "AA.bmp");
    EXPECT_EQ(rows[1][0], o + "b.bmp");
    for (const char* name : {"AA.bmp", "b.bmp", "b.png", "glyphs.h"})
        EXPECT_TRUE(fs::is_regular_file(o + name)) << name;

    // The C file alone: the glyphs go into it, and it is written once they are all in.
    fs::remove(o + "glyphs.h");
    fs::create_directory(o + "fonts.h");
    const ExportResult c = Export("--format c --c-name fonts --manifest - " + Q(dir / "list.txt"));
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.err, "inkcast-export: cannot write \"" + o + "fonts.h\": Is a directory\n"
                     "files written: 0; no ink: 0; lacking from the face: 0; no file name: 0; failed: 1\n");
    EXPECT_EQ(ManifestRows(c.out).size(), 2u);
    EXPECT_EQ(ManifestRows(c.out)[0][0], o + "fonts.h");
}

TEST(Export, DryRunNamesEveryFileOfEveryFormat)
{
    TempDir dir;
    TempDir out;
    WriteBytes(dir / "list.txt", "\x82\xA0\nA\n");
    const ExportResult r = Export("-n --format c --format png -o " + Q(out.Path().string()) + " " + Q(dir / "list.txt"));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string o = out.Path().string() + "/";
    EXPECT_EQ(r.out, o + "glyphs.h\tあ\tU+3042\n" + o + "あ.png\tあ\tU+3042\n" + o + "glyphs.h\tA\tU+0041\n" + o
                  + "AA.png\tA\tU+0041\n");
    EXPECT_EQ(r.err, "files to write: 3; no ink: 0; lacking from the face: 0; no file name: 0; failed: 0\n");
    EXPECT_TRUE(fs::is_empty(out.Path()));
}

TEST(Export, TheProgressLineCountsTowardTheCharactersOfAFileAndOnlyCountsOnAStream)
{
    // b.bmp and d.bmp are folders: the failure to write each is told above the line, which
    // is drawn again under it with a, then a to c, counted. Other redraws come with time.
    TempDir dir;
    WriteBytes(dir / "list.txt", "a\nb\nc\nd\na\n");
    struct Case {
        const char* name;
        std::string input; // in front of the program
        std::string list;
        int columns;
        std::regex line;  // a line as drawn
        int glyphs;       // its group of the glyphs counted
        int percent;      // its group of the part done, if any
        int bar;          // its group of the bar's filled part, if any
    };
    const Case cases[] = {
        // Toward a, b, c and d, and e of the named ones, a being there already.
        {"file", "", Q(dir / "list.txt"), 100,
         std::regex(R"(\[(#*)\.*\] +(\d+)%  (\d+)/5 glyphs  (--|\d+) glyphs/s  (--:--|\d+:\d\d) left )"), 3, 2, 1},
        // Even with named characters after it: the count and the rate alone.
        {"standard input", "cat " + Q(dir / "list.txt") + " | ", "-", 100, std::regex(R"((\d+) glyphs  (--|\d+) glyphs/s )"), 1, 0, 0},
        // The bar gives way, then the end of the text: the line fits.
        {"narrow terminal", "", Q(dir / "list.txt"), 30, std::regex(R"( *(\d+)%  (\d+)/5 glyphs.*)"), 2, 1, 0},
    };
    for (const Case& c : cases) {
        TempDir out;
        fs::create_directory(out / "b.bmp");
        fs::create_directory(out / "d.bmp");
        const std::string text
            = OnTerminal(c.input + Q(ExportProgram()) + " -j 1 -o " + Q(out.Path().string()) + " --chars a,e " + c.list, c.columns);
        for (const char* name : {"a.bmp", "c.bmp", "e.bmp"})
            EXPECT_TRUE(fs::is_regular_file(out / name)) << c.name << ": " << name;
        EXPECT_NE(text.find("cannot write \"" + out / "d.bmp\""), std::string::npos) << c.name << "\n" << text;
        // Each redraw clears the line drawn before: messages, then that line.
        std::set<int> counts;
        std::size_t at = 0;
        for (std::size_t clear; (clear = text.find("\r\x1B[K", at)) != std::string::npos; at = clear + 4) {
            const std::string piece = text.substr(at, clear - at);
            const std::string line = piece.substr(piece.rfind('\n') + 1);
            std::smatch m;
            ASSERT_TRUE(std::regex_match(line, m, c.line)) << c.name << ": " << line;
            EXPECT_LT(static_cast<int>(line.size()), c.columns) << c.name << ": " << line;
            const int glyphs = std::stoi(m[c.glyphs].str());
            counts.insert(glyphs);
            if (c.percent > 0) {
                EXPECT_EQ(std::stoi(m[c.percent].str()), 100 * glyphs / 5) << c.name << ": " << line;
            }
            if (c.bar > 0) {
                EXPECT_EQ(line.find(']'), 31u) << c.name << ": " << line;
                EXPECT_EQ(m[c.bar].length(), 30 * glyphs / 5) << c.name << ": " << line;
            }
        }
        EXPECT_TRUE(counts.count(1) == 1 && counts.count(3) == 1) << c.name << "\n" << text;
    }
}

namespace {

/// Runs the shell script `script` with bash; its exit status.
int RunScript(const TempDir& dir, const std::string& script)
{
    WriteBytes(dir / "run.sh", script);
    const int raw = std::system(("bash " + Q(dir / "run.sh")).c_str());
    fs::remove(dir / "run.sh");
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

} // namespace

TEST(Export, AStreamIsExportedAsItComesWhateverTheWorkersAndStopsAlike)
{
    if (ExportsOnWindows())
        GTEST_SKIP() << "the stream comes through a FIFO, which has no meaning on Windows";
    // The list comes through a FIFO whose writer stays: the files of what has come are
    // written while the export waits for more. Then the writer closes it, or the export
    // is stopped; every worker count leaves the files of -j 1.
    struct Case {
        const char* jobs;
        const char* end; // what ends the export once the files are there
        int status;
    };
    const Case cases[] = {
        {"-j 1", "exec 3>&-", 0}, {"", "exec 3>&-", 0}, {"-j 4", "exec 3>&-", 0},
        {"-j 1", "kill -TERM $pid", 143}, {"", "kill -TERM $pid", 143}, {"-j 4", "kill -TERM $pid", 143},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::create_directory(dir / "out");
        ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
        const std::string out = Q(dir / "out");
        const std::string script = Q(ExportProgram()) + " -q " + c.jobs + " -o " + out + " " + Q(dir / "fifo") + " 2>" + Q(dir / "err")
            + " & pid=$!\n"
            + "exec 3>" + Q(dir / "fifo") + "\n"
            + "printf '\\xE3\\x81\\x82\\nB\\n\\xE3\\x81\\x86\\n' >&3\n"
            // A generous limit: the files come at once, or not until the list ends.
            + "for i in $(seq 400); do [ -e " + Q(dir / "out/う.bmp") + " ] && break; sleep 0.05; done\n"
            + "LC_ALL=C ls " + out + " >" + Q(dir / "seen") + "\n"
            + c.end + "\nwait $pid\n";
        EXPECT_EQ(RunScript(dir, script), c.status) << c.jobs << " " << c.end << ReadBytes(dir / "err");
        EXPECT_EQ(ReadBytes(dir / "seen"), "BB.bmp\nあ.bmp\nう.bmp\n") << c.jobs << " " << c.end << ": before the list ended";
        std::vector<std::string> names;
        for (const auto& [name, bytes] : FilesIn(dir / "out"))
            names.push_back(name);
        EXPECT_EQ(names, (std::vector<std::string>{"BB.bmp", "あ.bmp", "う.bmp"})) << c.jobs << " " << c.end;
    }
}

TEST(Export, AStopWithWorkersLeavesTheFilesOfTheManifestsRowsAndNoOther)
{
    // The workers make files ahead of the glyphs reported: stopped part way, the export
    // leaves a whole file for each row of its manifest and nothing else.
    TempDir dir;
    fs::create_directory(dir / "out");
    const std::string out = Q(dir / "out");
    const std::string script = Q(ExportProgram()) + " -q -j 2 --pixels 96 --charset jis0208 -o " + out + " --manifest "
        + Q(dir / "manifest.csv") + " 2>" + Q(dir / "err") + " & pid=$!\n"
        + "for i in $(seq 1000); do [ $(ls " + out + " | wc -l) -ge 200 ] && break; sleep 0.01; done\n"
        + (ExportsOnWindows() ? "kill -INT $pid\nwait $pid\n" : "kill -TERM $pid\nwait $pid\n");
    // Windows has Ctrl-C, which Wine gives for SIGINT, and no SIGTERM.
    ASSERT_EQ(RunScript(dir, script), ExportsOnWindows() ? 130 : 143) << ReadBytes(dir / "err");
    const auto rows = ManifestRows(ReadBytes(dir / "manifest.csv"));
    std::set<std::string> listed;
    for (const auto& row : rows) {
        // A row without a file (the set's space has no ink) names none.
        if (!row[0].empty())
            listed.insert(fs::path(row[0]).filename().string());
    }
    std::set<std::string> left;
    for (const auto& [name, bytes] : FilesIn(dir / "out")) {
        left.insert(name);
        ASSERT_GE(bytes.size(), 6u) << name;
        EXPECT_EQ(static_cast<std::size_t>(static_cast<unsigned char>(bytes[2]) | static_cast<unsigned char>(bytes[3]) << 8
                                           | static_cast<unsigned char>(bytes[4]) << 16 | static_cast<unsigned char>(bytes[5]) << 24),
                  bytes.size())
            << name << " is whole";
    }
    EXPECT_GE(rows.size(), 200u);
    EXPECT_LT(rows.size(), 6879u) << "stopped part way";
    EXPECT_EQ(left, listed);
}

TEST(Export, ACtrlZEndsTheListAndTheBytesAfterItAreTold)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool stream;
        const char* options;
        std::string message; // after the list's name; empty: none
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"file", "A\n\x1A" "B\n", false, "", ": the list ends at the Ctrl-Z byte at offset 2 (text mode); 2 bytes after it were not read\n",
         {"AA.bmp"}},
        {"file ending at it", "A\n\x1A", false, "", "", {"AA.bmp"}},
        {"stream", "A\n\x1A" "B\n", true, "", ": the list ends at the Ctrl-Z byte at offset 2 (text mode); the rest was not read\n",
         {"AA.bmp"}},
        {"stream ending at it", "A\n\x1A", true, "", "", {"AA.bmp"}},
        {"UTF-8 file, not UTF-8 after it", "\xE3\x81\x82\n\x1A\xFF", false, "--encoding utf-8",
         ": the list ends at the Ctrl-Z byte at offset 4 (text mode); 1 bytes after it were not read\n", {"あ.bmp"}},
        {"UTF-16 file", std::string("\xFF\xFE" "A\0\n\0\x1A\0" "B\0\n\0", 12), false, "",
         ": the list ends at the Ctrl-Z byte at offset 6 (text mode); 4 bytes after it were not read\n", {"AA.bmp"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::create_directory(dir / "out");
        WriteBytes(dir / "list.txt", c.bytes);
        const std::string run = Q(ExportProgram()) + " -q " + c.options + " -o " + Q(dir / "out") + " ";
        const int status = RunScript(dir, (c.stream ? "cat " + Q(dir / "list.txt") + " | " + run + "-" : run + Q(dir / "list.txt"))
                                              + " 2>" + Q(dir / "err") + "\n");
        EXPECT_EQ(status, 0) << c.name;
        const std::string name = c.stream ? "standard input" : dir / "list.txt";
        EXPECT_EQ(ReadBytes(dir / "err"), c.message.empty() ? "" : name + c.message) << c.name;
        std::vector<std::string> names;
        for (const auto& [file, bytes] : FilesIn(dir / "out"))
            names.push_back(file);
        EXPECT_EQ(names, c.files) << c.name;
    }
}

TEST(Export, WorkersKeepWithinTheirMemoryAndALineSaysWhenThatCutsJobs)
{
    // A surface of 64 MiB: with the glyphs in hand a worker takes 320 MiB, and the
    // workers keep within 1 GiB at most.
    const std::string args = "-n -q --surface 4096x4096 --pixels 12 -o /nonexistent ";
    const Result one = Export("-j 1 " + args + "--chars A-F");
    ASSERT_EQ(one.status, 0) << one.err;
    const Result cut = Export("-j 8 " + args + "--chars A-F");
    EXPECT_EQ(cut.status, 0) << cut.err;
    EXPECT_EQ(cut.out, one.out);
    const std::string said = " in place of -j 8: each takes about 320 MiB with its drawing surface and the glyphs in hand, and the "
                             "workers keep within ";
    EXPECT_EQ(cut.err.rfind("inkcast-export: ", 0), 0u) << cut.err;
    EXPECT_NE(cut.err.find(said), std::string::npos) << cut.err;
    EXPECT_TRUE(cut.err.ends_with(" (a quarter of the memory available, at most 1 GiB)\n")) << cut.err;
    // Two Characters need no more than two workers (of 80 MiB each here), and the
    // window's surface no cut.
    EXPECT_EQ(Export("-j 8 -n -q --surface 2048x2048 -o /nonexistent --chars A-B").err, "");
    EXPECT_EQ(Export("-j 8 -n -q -o /nonexistent --chars A-F").err, "");
}
