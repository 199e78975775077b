// inkcast-export: the command-line exporter.

#include "Allocator.h"
#include "CodePage.h"
#include "Console.h"
#include "Exporter.h"
#include "FileWriter.h"
#include "Options.h"
#include "StopSignal.h"

#include <algorithm>
#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

/// Standard output's buffer: what the program prints goes through a StreamWriter, which
/// checks every write and keeps the first failure.
class CheckedOutput : public std::streambuf {
public:
    explicit CheckedOutput(engine::StreamWriter& writer) : writer_(writer) {}

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char character = traits_type::to_char_type(c);
        writer_.Write(std::string_view(&character, 1));
        return writer_.Error() ? traits_type::eof() : c;
    }
    std::streamsize xsputn(const char* text, std::streamsize n) override
    {
        writer_.Write(std::string_view(text, static_cast<std::size_t>(n)));
        return writer_.Error() ? 0 : n;
    }
    int sync() override { return writer_.Flush() ? -1 : 0; }

private:
    engine::StreamWriter& writer_;
};

int Run(int argc, char** argv)
{
    std::vector<std::string> arguments = platform::Utf8Arguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    const cli::ParseResult parsed = cli::ParseCommandLine(static_cast<int>(arguments.size()), pointers.data());
    if (!parsed.config)
        return parsed.exitStatus;
    if (parsed.config->listFonts)
        return cli::ListFonts(std::cout);
    platform::CatchStopSignals();
    return cli::RunExport(*parsed.config, std::cout, std::cerr, platform::IsTerminal(platform::StandardStream::Error));
}

} // namespace

int main(int argc, char** argv)
{
    platform::KeepLargeFreedBlocks();
    InitAnsiCodePageFromLocale();
    platform::PrepareErrorStream();
    // What goes to standard output (the help, the dry run's lines, a "-" manifest, the
    // faces) is checked as it is written and when standard output is closed: a full disk
    // or a closed pipe is said, and the run does not end as a success.
    engine::StreamWriter standardOutput(platform::StandardFile(platform::StandardStream::Output));
    CheckedOutput checked(standardOutput);
    std::streambuf* const previous = std::cout.rdbuf(&checked);
    int status = Run(argc, argv);
    std::cout.rdbuf(previous);
    if (const std::error_code error = standardOutput.Close()) {
        const std::string text = "inkcast-export: write error: " + error.message() + "\n";
        std::cerr.write(text.data(), static_cast<std::streamsize>(text.size()));
        status = std::max(status, static_cast<int>(cli::kExitWriteFailed));
    }
    return status;
}
