// The file writes of an export alone, without drawing: one file of SIZE bytes for each name
// of NAMES (one a line) in FOLDER, written either as the floor writes its files ("plain":
// open with O_CREAT and O_TRUNC, write, close) or in the two steps that keep a file whole
// or absent ("two": an unnamed O_TMPFILE file in FOLDER, write, linkat to its name, close).
// Run it under `perf stat` to set the two ways, or two sets of names, side by side.
//
// Usage: inkcast_write_steps plain|two NAMES FOLDER SIZE

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    const bool plain = argc == 5 && std::strcmp(argv[1], "plain") == 0;
    const bool two = argc == 5 && std::strcmp(argv[1], "two") == 0;
    if (!plain && !two) {
        std::fprintf(stderr, "usage: %s plain|two NAMES FOLDER SIZE\n", argv[0]);
        return 2;
    }
    std::ifstream names(argv[2]);
    const std::string folder = argv[3];
    const std::vector<char> bytes(std::stoul(argv[4]), '\0');
    std::string name;
    while (std::getline(names, name)) {
        const std::string path = folder + "/" + name;
        const int fd = two ? ::open(folder.c_str(), O_RDWR | O_CLOEXEC | O_TMPFILE, 0666)
                           : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        const bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        const bool named = written && (plain || ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0);
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        if (!named) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), std::strerror(error));
            return 1;
        }
    }
    return 0;
}
