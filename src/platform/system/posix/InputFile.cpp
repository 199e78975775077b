// Reading files and streams on POSIX systems.
#include "InputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

int Fd(SystemFile file)
{
    return static_cast<int>(file);
}

} // namespace

std::unique_ptr<InputFile> InputFile::Open(const std::string& path)
{
    // O_CLOEXEC keeps the descriptor from passing to programs that this process starts.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<InputFile> file(new InputFile(static_cast<SystemFile>(fd), true));
    // On failure the unique_ptr's destructor closes the descriptor, keeping fstat's errno for the
    // caller.
    if (!file->LookAt())
        return nullptr;
    return file;
}

std::unique_ptr<InputFile> InputFile::StandardInput()
{
    // Not owned, so the destructor leaves standard input open.
    std::unique_ptr<InputFile> file(new InputFile(static_cast<SystemFile>(STDIN_FILENO), false));
    if (!file->LookAt())
        return nullptr;
    return file;
}

bool InputFile::LookAt()
{
    struct stat st {};
    if (::fstat(Fd(file_), &st) != 0)
        return false;
    // Only a regular file gets a size; a stream keeps nothing.
    if (S_ISREG(st.st_mode))
        size_ = st.st_size;
    return true;
}

InputFile::~InputFile()
{
    if (owned_) {
        // close could overwrite errno, so it is saved and restored for a caller reading it after a
        // failed LookAt.
        const int error = errno;
        ::close(Fd(file_));
        errno = error;
    }
}

std::ptrdiff_t InputFile::Read(char* out, std::size_t size)
{
    // Without SA_RESTART on the stop handlers, a read waiting when a stop signal comes returns -1
    // with EINTR.
    return ::read(Fd(file_), out, size);
}

bool InputFile::Ready()
{
    pollfd ready{Fd(file_), POLLIN, 0};
    // A timeout of 0 returns at once: a nonzero result is an event, such as bytes or the end, or
    // -1 when poll fails, which also counts as ready.
    return ::poll(&ready, 1, 0) != 0;
}

std::int64_t InputFile::Position()
{
    // On a pipe or terminal lseek fails with ESPIPE.
    return ::lseek(Fd(file_), 0, SEEK_CUR);
}

bool InputFile::Seek(std::int64_t offset)
{
    return ::lseek(Fd(file_), static_cast<off_t>(offset), SEEK_SET) >= 0;
}

} // namespace platform
