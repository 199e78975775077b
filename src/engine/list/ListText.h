#pragma once
/// A list file in any encoding, turned a piece at a time into the ANSI code page bytes
/// that the list reader reads, so that the memory it takes stays bounded however long
/// the list is.
///
/// Strict UTF-8: overlong forms, surrogates, forms of five and six bytes, code points
/// above U+10FFFF and stray continuation bytes are not UTF-8.

#include "CrtStream.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A character of the list that the ANSI code page cannot hold.
struct DroppedCharacter {
    std::int64_t line;       ///< 1-based line of the list
    std::int64_t column;     ///< 1-based column, in characters
    std::string character;   ///< the character, UTF-8
    std::uint32_t codePoint; ///< its Unicode code point
};

/// Why a list cannot be read in its encoding, and where: line and column are 0 when the
/// reason is not at a place.
struct ListError {
    std::int64_t line = 0;
    std::int64_t column = 0;
    std::string reason;
};

/// Where a list's raw bytes come from: up to `size` bytes into `out`; how many, 0 at
/// the end, -1 on a read error (errno set).
using RawSource = std::function<std::ptrdiff_t(char* out, std::size_t size)>;

/// A source over bytes in memory, which it hands out at most `piece` bytes at a time;
/// `bytes` must outlive it.
RawSource MemorySource(const std::string& bytes, std::size_t piece = static_cast<std::size_t>(-1));

/// How "auto" reads a list, decided from all of its bytes, read from `source` to the
/// end: "utf-8" with its byte-order mark, "utf-16" with its own, "utf-8" when the bytes
/// are valid UTF-8 holding non-ASCII text, else "ansi". Nothing on a read error.
std::optional<std::string> DetectEncoding(const RawSource& source);

/// DetectEncoding a bounded piece at a time, for a caller that has other work between
/// the pieces (a window that answers its user while it looks at a long list).
class EncodingDetector {
public:
    explicit EncodingDetector(RawSource source);

    /// Reads on until `bytes` more bytes have been read, at least one piece, or until the
    /// answer is known; true once it is.
    bool Step(std::size_t bytes);

    /// Once Step has returned true: DetectEncoding's answer; nothing on a read error, with
    /// errno as that read left it.
    const std::optional<std::string>& Answer() const { return answer_; }

    /// How many bytes have been read from the source.
    std::int64_t BytesRead() const { return read_; }

private:
    void Decide(std::optional<std::string> answer);

    RawSource source_;
    /// Bytes read and not judged yet: the start before its byte-order mark is known, or
    /// a sequence that the next piece may complete.
    std::string pending_;
    bool started_ = false;
    bool nonAscii_ = false;
    bool decided_ = false;
    std::optional<std::string> answer_;
    std::int64_t read_ = 0;
};

/// A list being read in its encoding: its ANSI bytes a piece at a time.
class ListDecoder {
public:
    /// A decoder of the bytes of `source` as `encoding`: "ansi" (the bytes as they are),
    /// "utf-8", "utf-16" (with its byte-order mark), any encoding name iconv knows, or
    /// "auto", which decides from a bounded start: a byte-order mark, else the first line
    /// that holds a non-ASCII byte, from that byte to the end of the line or to 64 KiB,
    /// whichever comes first (valid UTF-8 is UTF-8, else ansi), so that the same bytes
    /// decide however the source hands them out; ASCII before it reads the same either way.
    /// The list ends at its first Ctrl-Z character, as text mode reads it: the decoder
    /// delivers the Ctrl-Z and decodes nothing after it. A character that the code page
    /// does not hold is left out (TakeDropped tells it) or, with `wide`, delivered as a
    /// wide Character (WideCharacter.h). Null, with `error` set, for an encoding iconv does
    /// not know.
    static std::unique_ptr<ListDecoder> Open(RawSource source, const std::string& encoding, std::string& error, bool wide = false);
    ~ListDecoder();
    ListDecoder(const ListDecoder&) = delete;
    ListDecoder& operator=(const ListDecoder&) = delete;

    /// Up to `size` ANSI bytes into `out`: how many; 0 at the end of the list, or when it
    /// met what its encoding does not allow (Error); -1 on a read error.
    std::ptrdiff_t Read(unsigned char* out, std::size_t size);

    /// How the list is read: "ansi", "utf-8", "utf-16" or an iconv name; "auto" while
    /// undecided.
    const std::string& Encoding() const;

    /// Set once the list turned out not to be valid in its encoding.
    const std::optional<ListError>& Error() const;

    /// Whether characters were left out since TakeDropped last took them.
    bool HasDropped() const;
    /// The characters left out since the last call, in the order met.
    std::vector<DroppedCharacter> TakeDropped();

    /// How many raw bytes have been taken from the source.
    std::int64_t RawPosition() const;

    /// The Ctrl-Z character that ended the list: where its raw bytes begin, and how many
    /// there are (2 in UTF-16).
    struct CtrlZ {
        std::int64_t offset;
        int width;
    };
    /// The Ctrl-Z character that ended the list; nothing while none has.
    const std::optional<CtrlZ>& EndingCtrlZ() const;
    /// Whether raw bytes follow the Ctrl-Z that ended the list. When none has been taken
    /// yet, the source is read once more to know, which waits for a stream's next bytes
    /// or its end.
    bool BytesAfterCtrlZ();

private:
    struct Impl;
    explicit ListDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

/// A source of the raw bytes of the file `path`, which stays open for as long as the
/// source or a copy of it lives. Nothing, with errno set, when the file cannot be opened.
std::optional<RawSource> FileSource(const std::string& path);

/// What reading a whole list in an encoding gives, without keeping it: how many ANSI
/// bytes, and how many characters were left out, the first of them with its place.
struct ListSurvey {
    std::int64_t ansiBytes = 0;
    std::int64_t droppedCount = 0;
    std::optional<DroppedCharacter> firstDropped;
};

/// Reads the list `name` from `source` to its end as `encoding` (see ListDecoder::Open),
/// in bounded memory. Nothing, with `error` set, for an unknown encoding, on a read
/// error, or when the bytes are not valid in the encoding (as ListErrorText tells it).
std::optional<ListSurvey> SurveyList(RawSource source, const std::string& encoding, const std::string& name, std::string& error);

/// SurveyList a bounded piece at a time, as EncodingDetector does DetectEncoding.
class ListSurveyor {
public:
    /// A survey of the list `name` from `source` as `encoding`; null, with `error` set,
    /// for an unknown encoding.
    static std::unique_ptr<ListSurveyor> Open(RawSource source, const std::string& encoding, const std::string& name, std::string& error);

    /// Reads on until `bytes` more bytes have been taken from the source, or to the end
    /// of the list; true at the end.
    bool Step(std::size_t bytes);

    /// Once Step has returned true: what SurveyList returns, with `error` set as it sets it.
    std::optional<ListSurvey> Result(std::string& error) const;

    /// How many bytes have been taken from the source.
    std::int64_t BytesRead() const;

private:
    ListSurveyor(std::unique_ptr<ListDecoder> decoder, std::string name);

    std::unique_ptr<ListDecoder> decoder_;
    std::string name_;
    ListSurvey survey_;
    bool ended_ = false;
    /// Set when the list ended in an error.
    std::optional<std::string> error_;
};

/// A text-mode read stream ("rt") of the list's ANSI bytes, read from `source` as
/// `encoding` a piece at a time; the stream owns its decoder and source, and fclose
/// releases them. Like every stream over a source, it cannot seek, and ftell counts the
/// ANSI bytes delivered. Null, with `error` set, for an unknown encoding.
crt::Stream* OpenListStream(RawSource source, const std::string& encoding, std::string& error);

/// A whole list decoded at once: its bytes in the ANSI code page, how it was read, and
/// what was left out.
struct ListText {
    std::string ansi;
    std::string encoding;
    std::vector<DroppedCharacter> dropped;
};

/// Decodes `raw`, the whole of a list, as `encoding` ("auto" decides from all of it, as
/// DetectEncoding does). Nothing, with `error` set, when the bytes are not valid in the
/// encoding or the encoding is unknown.
std::optional<ListText> DecodeList(const std::string& raw, const std::string& encoding, std::string& error);

/// The text of a list error for the list `name`: "name:line:column: reason", or
/// "name: reason" when it is not at a place; without a name, "line:column: reason".
std::string ListErrorText(const std::string& name, const ListError& error);

/// The Unicode code point of the first character of UTF-8 text, or 0 when it has none.
std::uint32_t FirstCodePoint(const std::string& utf8);

/// Bytes as the messages and the manifest show them: each as two upper-case hex digits,
/// `separator` between two bytes ("82A0", or "82 A0" with " ").
std::string HexBytes(std::string_view bytes, std::string_view separator = {});

} // namespace engine
