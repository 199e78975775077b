// A stream's failed write, shown on a device node: Linux's "full" device.
#include "CrtStream.h"
#include "TempDir.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <gtest/gtest.h>

TEST(CrtStream, FailedWriteIsReportedByClose)
{
    // A full device of the test's own: the kernel's "full" device (1, 7), made in the
    // test's folder, which needs the right to make device nodes.
    TempDir dir;
    const std::string full = dir / "full";
    if (::mknod(full.c_str(), S_IFCHR | 0600, ::makedev(1, 7)) != 0)
        GTEST_SKIP() << "cannot make a device node here (" << std::strerror(errno) << "); needs root";
    crt::Stream* s = crt::fopen(full.c_str(), "wb");
    ASSERT_NE(s, nullptr);
    crt::fwrite("abc", 1, 3, s);
    EXPECT_EQ(crt::fclose(s), EOF);
}
