#pragma once
// How a window opens work files, for the tests of the kernel services behind them.

#include "Kernel.h"

#include <string>

inline /// Opens `path` as a window holds its work file.
HANDLE Hold(const std::string& path)
{
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

/// Opens `path` as a window opens an abandoned work file to delete it.
inline HANDLE OpenToDelete(const std::string& path)
{
    return CreateFileA(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}
