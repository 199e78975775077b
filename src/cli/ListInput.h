#pragma once
/// The character list as inkcast-export opens it: a file, a pipe, a FIFO, a device, or
/// standard input ("-"), read once from start to end through its decoder as the stream
/// that the export engine reads. A regular file is checked whole in its encoding first
/// (and "auto" decided from all of it), in bounded memory, before anything is exported.

#include "CrtStream.h"
#include "InputFile.h"
#include "ListText.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace cli {

/// How a list can be read.
enum class ListKind {
    Regular, ///< a regular file: its length is known and it can be read more than once
    Stream,  ///< standard input, a pipe, a FIFO or a device: read once, as it comes
};

class ListInput {
public:
    /// What `name` is ("-": standard input), without opening it, which could wait for a
    /// FIFO's writer. Nothing, with `error` set, when it does not exist or is a folder.
    static std::optional<ListKind> KindOf(const std::string& name, std::string& error);

    /// Opens `name` to be read as `encoding` (see engine::ListDecoder), with the characters
    /// beyond the code page as wide Characters when `wide`, else left out. Nothing, with
    /// `error` set, when it cannot be opened or read, or a regular file is not valid in its
    /// encoding.
    static std::unique_ptr<ListInput> Open(const std::string& name, const std::string& encoding, std::string& error, bool wide);

    /// A list of UTF-8 text held in memory.
    static std::unique_ptr<ListInput> FromText(std::string text);

    /// Closes the list (standard input stays open).
    ~ListInput();
    ListInput(const ListInput&) = delete;
    ListInput& operator=(const ListInput&) = delete;

    /// The list's ANSI bytes (and wide Characters), with the text-mode rules.
    crt::Stream* Stream() { return stream_; }
    /// The decoder: the encoding decided, what it left out, where it stopped.
    engine::ListDecoder& Decoder() { return *decoder_; }
    /// The system's error of a failed read of the list; empty while none failed.
    std::error_code ReadError() const { return readError_; }

    /// Has `waiting` called each time the reading of a stream is about to wait for bytes
    /// that have not come; when it returns false, the list ends there (Abandoned).
    void WhenWaiting(std::function<bool()> waiting) { waiting_ = std::move(waiting); }
    /// Whether the list was ended where WhenWaiting's call asked it.
    bool Abandoned() const { return abandoned_; }

    /// Where a list that a Ctrl-Z ended has bytes after it that were not read.
    struct UnreadRest {
        std::int64_t ctrlZOffset; ///< the Ctrl-Z's offset in the list's bytes
        /// How many bytes follow it in a file; nothing for a stream, which has some.
        std::optional<std::int64_t> bytes;
    };
    /// What a Ctrl-Z left unread of the list: nothing when none ended it, or no byte
    /// follows it. A stream is read once more to know, when no byte after it is in hand.
    std::optional<UnreadRest> UnreadAfterCtrlZ();

private:
    ListInput() = default;
    /// Reads raw bytes from the list, ending early when a stop signal came.
    std::ptrdiff_t ReadRaw(char* out, std::size_t size);
    /// Why the last read or seek of the list failed.
    std::string ReadErrorText() const;
    /// Makes the stream over the decoder.
    void OpenStream();

    /// The list's file or stream; none for a list held in memory.
    std::unique_ptr<platform::InputFile> file_;
    /// The text of a list held in memory, which the decoder reads.
    std::string text_;
    /// A regular file's size, which tells what a Ctrl-Z left unread; -1 for a stream.
    std::int64_t size_ = -1;
    std::error_code readError_;
    std::function<bool()> waiting_;
    bool abandoned_ = false;
    std::unique_ptr<engine::ListDecoder> decoder_;
    crt::Stream* stream_ = nullptr;
};

} // namespace cli
