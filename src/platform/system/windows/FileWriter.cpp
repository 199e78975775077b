// Writing files whole on Windows: the bytes go to a new temporary file in the same
// folder, which MoveFileExW puts over the final name (MOVEFILE_REPLACE_EXISTING |
// MOVEFILE_WRITE_THROUGH) once it is whole and closed. Windows has no unnamed files, so a
// prepared file is such a temporary file, closed, waiting for its name; only a kill of
// the process leaves one behind.
//
// A path the user names has no kind here beyond a file: devices, FIFOs and sockets that
// a user can name are a POSIX system's, and on Windows every such path is written whole
// as a file, a link there replaced like any file.
#include "FileWriter.h"

#include "ConsoleText.h"
#include "FileCalls.h"
#include "Win32.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

using platform::win32::HandleOf;
using platform::win32::LastError;
using platform::win32::WideName;
using platform::detail::FolderOf;
using platform::detail::TemporaryName;

/// Creates a new file beside `path` that no other writer holds. INVALID_HANDLE_VALUE on
/// failure, with the system's last error set.
HANDLE CreateTemporary(const std::string& path, std::string& temp)
{
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temp = TemporaryName(path, attempt);
        const HANDLE file = ::CreateFileW(WideName(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS))
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

/// Whether the regular file at `path` (not a link) already holds exactly `bytes`; if it
/// does, its modification time becomes now, as a new file's would be.
bool AlreadyHolds(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const HANDLE file = ::CreateFileW(WideName(path).c_str(), GENERIC_READ | FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION facts{};
    bool same = ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &facts)
        && (facts.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0
        && ((static_cast<std::uint64_t>(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow) == bytes.size();
    if (same) {
        std::vector<std::uint8_t> held(bytes.size() + 1);
        std::size_t got = 0;
        for (DWORD n = 0; got < held.size(); got += n) {
            const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(held.size() - got, 1u << 30));
            if (!::ReadFile(file, held.data() + got, asked, &n, nullptr) || n == 0)
                break;
        }
        FILETIME now{};
        ::GetSystemTimeAsFileTime(&now);
        same = got == bytes.size() && std::equal(bytes.begin(), bytes.end(), held.begin()) && ::SetFileTime(file, nullptr, nullptr, &now);
    }
    ::CloseHandle(file);
    return same;
}

} // namespace

namespace platform::detail {

std::error_code WriteAll(SystemFile file, std::span<const std::uint8_t> bytes)
{
    // A console (standard output shown there) takes the text as UTF-16.
    if (!win32::WriteText(HandleOf(file), std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        return ::GetLastError() == ERROR_SUCCESS ? std::make_error_code(std::errc::io_error) : LastError();
    return {};
}

std::error_code CloseStream(SystemFile file)
{
    if (!::CloseHandle(HandleOf(file)) && ::GetLastError() != ERROR_INVALID_HANDLE)
        return LastError();
    return {};
}

NamedTarget ResolveNamed(const std::string& path)
{
    NamedTarget target;
    target.file = path;
    return target;
}

unsigned ProcessNumber()
{
    return static_cast<unsigned>(::GetCurrentProcessId());
}

} // namespace platform::detail

namespace engine {

void PreparedFile::Discard()
{
    named_.reset();
}

PreparedFile PrepareWholeFile(const std::string& path, std::span<const std::uint8_t> bytes, bool keepSame)
{
    PreparedFile file;
    // A file that already holds these bytes is left as it is, its time made now: running
    // an export again costs no more than the first time did, and its files are the same.
    if (keepSame && AlreadyHolds(path, bytes))
        return file;
    file.path_ = path;
    file.named_ = platform::detail::WriteThroughName(path, bytes, file.error_);
    if (file.error_)
        file.Discard();
    return file;
}

std::error_code PreparedFile::PlaceAs(std::string path)
{
    if (path_.empty() || error_) {
        Discard();
        return error_;
    }
    path_ = std::move(path);
    error_ = named_->CommitAs(path_);
    named_.reset();
    return error_;
}

WholeFileWriter::WholeFileWriter(std::string path) : path_(std::move(path))
{
    const HANDLE file = CreateTemporary(path_, temp_);
    if (file == INVALID_HANDLE_VALUE) {
        error_ = LastError();
        temp_.clear(); // not ours: no file was made under it
        return;
    }
    file_ = platform::win32::FileOf(file);
}

WholeFileWriter::~WholeFileWriter()
{
    if (file_ != platform::SystemFile::None)
        ::CloseHandle(HandleOf(file_));
    if (!committed_ && !temp_.empty())
        ::DeleteFileW(WideName(temp_).c_str());
}

std::error_code WholeFileWriter::Close()
{
    Flush();
    if (file_ != platform::SystemFile::None && !::CloseHandle(HandleOf(file_)) && !error_)
        error_ = LastError();
    file_ = platform::SystemFile::None;
    return error_;
}

std::error_code WholeFileWriter::CommitAs(const std::string& path)
{
    Close();
    if (!error_
        && !::MoveFileExW(WideName(temp_).c_str(), WideName(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error_ = LastError();
        // Windows refuses to put a file over a folder as access denied: say what is there.
        const DWORD there = ::GetFileAttributesW(WideName(path).c_str());
        if (there != INVALID_FILE_ATTRIBUTES && (there & FILE_ATTRIBUTE_DIRECTORY) != 0)
            error_ = std::make_error_code(std::errc::is_a_directory);
    }
    committed_ = !error_;
    if (error_ && !temp_.empty())
        ::DeleteFileW(WideName(temp_).c_str());
    temp_.clear();
    return error_;
}

} // namespace engine
