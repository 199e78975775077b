#include "FileWriter.h"

#include "CrtStream.h"
#include "Kernel.h"

#include <cerrno>
#include <cstdio>
#include <vector>

namespace engine {

namespace {

std::error_code LastError()
{
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

} // namespace

std::error_code WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::vector<char> temp(folder.size() + 64);
    errno = 0;
    if (GetTempFileNameA(folder.c_str(), "ink", 0, temp.data(), temp.size()) == 0)
        return LastError();

    std::error_code error;
    errno = 0;
    crt::Stream* file = crt::fopen(temp.data(), "wb");
    if (file == nullptr) {
        error = LastError();
    } else {
        if (!bytes.empty() && crt::fwrite(bytes.data(), bytes.size(), 1, file) != 1)
            error = LastError();
        errno = 0;
        if (crt::fclose(file) != 0 && !error)
            error = LastError();
    }
    if (!error) {
        errno = 0;
        if (std::rename(temp.data(), path.c_str()) != 0)
            error = LastError();
    }
    if (error)
        DeleteFileA(temp.data());
    return error;
}

} // namespace engine
