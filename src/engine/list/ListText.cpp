#include "ListText.h"

#include "WideCharacter.h"

#include "CodePage.h"
#include "InputFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <utility>

namespace engine {

namespace {

/// How many raw bytes a decoder takes from its source at a time.
constexpr std::size_t kChunk = 64 * 1024;
/// How many bytes from the first non-ASCII byte "auto" looks at, at most, on a list that
/// cannot be read twice.
constexpr std::size_t kDecideWindow = 64 * 1024;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

/// The byte that ends a list read in text mode.
constexpr char kCtrlZ = '\x1A';

bool StartsWith(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

bool HasUtf16Bom(std::string_view s) { return StartsWith(s, "\xFF\xFE") || StartsWith(s, "\xFE\xFF"); }

/// Whether `start`, the first bytes of a list, may yet turn out to begin with a
/// byte-order mark: they are a shorter part of one.
bool MayBeginBom(std::string_view start)
{
    const auto partOf = [start](std::string_view bom) { return start.size() < bom.size() && StartsWith(bom, start); };
    return partOf(kUtf8Bom) || partOf("\xFF\xFE") || partOf("\xFE\xFF");
}

/// The raw bytes of a Ctrl-Z character in the iconv encoding `name`, where its characters
/// are one byte or code units of 2 or 4 bytes; empty elsewhere.
std::string CtrlZIn(const std::string& name)
{
    TextConverter toName(name.c_str(), "UTF-8");
    if (!toName.Valid())
        return {};
    // The first conversion may put a byte-order mark in front; the second gives the
    // character alone.
    std::string first;
    std::string form;
    std::size_t used = 0;
    if (toName.Convert(std::string_view(&kCtrlZ, 1), first, used) != TextConverter::Stop::Done
        || toName.Convert(std::string_view(&kCtrlZ, 1), form, used) != TextConverter::Stop::Done)
        return {};
    return form.size() == 1 || form.size() == 2 || form.size() == 4 ? form : std::string();
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

/// How many bytes from the start of `bytes` are whole, valid UTF-8 sequences. `invalid`
/// tells whether an invalid sequence stops them, else they stop at the end or inside a
/// sequence that the bytes after them may complete.
std::size_t ValidUtf8Prefix(std::string_view bytes, bool& invalid)
{
    std::size_t at = 0;
    invalid = false;
    while (at < bytes.size()) {
        // Runs of ASCII are the common case.
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const int length = Utf8Sequence(bytes.substr(at));
        if (length <= 0) {
            invalid = length == 0;
            break;
        }
        at += static_cast<std::size_t>(length);
    }
    return at;
}

/// Bytes of a list as an error shows them: in hex, at most four, spaced.
std::string ShownBytes(std::string_view bytes)
{
    return HexBytes(bytes.substr(0, 4), " ");
}

/// A place in text: line and column, 1-based, columns counted in characters.
struct Place {
    std::int64_t line = 1;
    std::int64_t column = 1;

    /// Moves past UTF-8 text.
    void Advance(std::string_view utf8)
    {
        for (const char c : utf8) {
            if (c == '\n') {
                ++line;
                column = 1;
            } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                ++column;
            }
        }
    }
};

} // namespace

RawSource MemorySource(const std::string& bytes, std::size_t piece)
{
    return [&bytes, piece, at = std::size_t{0}](char* out, std::size_t size) mutable {
        const std::size_t n = std::min({size, piece, bytes.size() - at});
        std::memcpy(out, bytes.data() + at, n);
        at += n;
        return static_cast<std::ptrdiff_t>(n);
    };
}

std::optional<std::string> DetectEncoding(const RawSource& source)
{
    EncodingDetector detector(source);
    while (!detector.Step(static_cast<std::size_t>(-1))) {
    }
    return detector.Answer();
}

EncodingDetector::EncodingDetector(RawSource source) : source_(std::move(source)) {}

void EncodingDetector::Decide(std::optional<std::string> answer)
{
    decided_ = true;
    answer_ = std::move(answer);
    pending_ = std::string();
}

bool EncodingDetector::Step(std::size_t bytes)
{
    std::size_t taken = 0;
    while (!decided_) {
        const std::size_t kept = pending_.size();
        pending_.resize(kept + kChunk);
        const std::ptrdiff_t got = source_(pending_.data() + kept, kChunk);
        if (got < 0) {
            Decide(std::nullopt);
            break;
        }
        pending_.resize(kept + static_cast<std::size_t>(got));
        read_ += got;
        taken += static_cast<std::size_t>(got);
        if (!started_ && (pending_.size() >= kUtf8Bom.size() || got == 0)) {
            started_ = true;
            if (StartsWith(pending_, kUtf8Bom))
                Decide("utf-8");
            else if (HasUtf16Bom(pending_))
                Decide("utf-16");
        }
        if (started_ && !decided_) {
            bool invalid = false;
            const std::size_t valid = ValidUtf8Prefix(pending_, invalid);
            nonAscii_ = nonAscii_
                || std::any_of(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(valid),
                               [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
            // Invalid UTF-8, or a sequence that the end of the list cuts short.
            if (invalid || (got == 0 && valid < pending_.size()))
                Decide("ansi");
            else if (got == 0)
                Decide(nonAscii_ ? "utf-8" : "ansi");
            else
                pending_.erase(0, valid);
        }
        if (taken >= bytes)
            break;
    }
    return decided_;
}

struct ListDecoder::Impl {
    RawSource source;
    /// "auto" until decided, then "ansi", "utf-8", "utf-16" or an iconv name.
    std::string encoding;
    /// For "utf-16" and iconv names: the conversion to UTF-8.
    std::unique_ptr<TextConverter> toUtf8;
    /// For every encoding but "ansi": the conversion from UTF-8 to the ANSI code page.
    std::unique_ptr<TextConverter> toAnsi;
    /// Raw bytes taken from the source and not decoded yet.
    std::string raw;
    bool rawEnd = false;
    bool readError = false;
    /// Whether the start of the list (its byte-order mark) has been looked at.
    bool started = false;
    std::int64_t rawPosition = 0;
    /// ANSI bytes decoded and not read yet.
    std::string out;
    std::size_t outAt = 0;
    /// The place of the next character of the list.
    Place place;
    std::optional<ListError> error;
    std::vector<DroppedCharacter> dropped;
    /// Whether a character the code page does not hold goes on as a wide Character
    /// instead of being left out.
    bool wide = false;
    /// The raw bytes of a Ctrl-Z character in the encoding; empty where they are unknown.
    std::string ctrlZForm = std::string(1, kCtrlZ);
    /// The raw bytes before this offset have been searched for a Ctrl-Z.
    std::int64_t searched = 0;
    /// The Ctrl-Z that ended the list.
    std::optional<CtrlZ> ctrlZ;
    /// Whether raw bytes follow that Ctrl-Z; nothing while that is not known.
    std::optional<bool> bytesAfter;
    /// While "auto" is undecided: how many raw bytes from the first non-ASCII byte have
    /// been searched for the end of its line.
    std::size_t lineSearched = 0;

    /// Takes the next piece of raw bytes from the source.
    void TakeRaw()
    {
        const std::size_t kept = raw.size();
        raw.resize(kept + kChunk);
        const std::ptrdiff_t got = source(raw.data() + kept, kChunk);
        raw.resize(kept + static_cast<std::size_t>(std::max<std::ptrdiff_t>(got, 0)));
        if (got <= 0) {
            rawEnd = true;
            readError = got < 0;
        }
        rawPosition += std::max<std::ptrdiff_t>(got, 0);
    }

    void Fail(std::string reason, bool atPlace = true)
    {
        error = ListError{atPlace ? place.line : 0, atPlace ? place.column : 0, std::move(reason)};
    }

    /// Sets up the conversions of the decided encoding; false when iconv does not know it.
    bool Begin(const std::string& decided)
    {
        encoding = decided;
        if (encoding == "ansi" || encoding == "auto")
            return true;
        if (encoding != "utf-8") {
            toUtf8 = std::make_unique<TextConverter>("UTF-8", encoding == "utf-16" ? "UTF-16" : encoding.c_str());
            if (!toUtf8->Valid())
                return false;
            // UTF-16's byte-order mark tells how its Ctrl-Z is written.
            ctrlZForm = encoding == "utf-16" ? std::string() : CtrlZIn(encoding);
        }
        toAnsi = std::make_unique<TextConverter>(AnsiIconvName(), "UTF-8");
        return toAnsi->Valid();
    }

    /// Looks at the start of the list for a byte-order mark.
    void Start()
    {
        started = true;
        if (encoding == "auto" && StartsWith(raw, kUtf8Bom))
            Begin("utf-8");
        else if (encoding == "auto" && HasUtf16Bom(raw))
            Begin("utf-16");
        if (encoding == "utf-8" && StartsWith(raw, kUtf8Bom))
            raw.erase(0, kUtf8Bom.size());
        if (encoding == "utf-16" && !HasUtf16Bom(raw))
            Fail("the list has no UTF-16 byte-order mark; use --encoding UTF-16LE or UTF-16BE", false);
        if (encoding == "utf-16")
            ctrlZForm = StartsWith(raw, "\xFF\xFE") ? std::string("\x1A\0", 2) : std::string("\0\x1A", 2);
    }

    /// Where the first Ctrl-Z lies among `bytes`, the raw bytes from offset `base` to the
    /// last taken, searching those not searched yet; npos when there is none.
    std::size_t FindCtrlZ(std::string_view bytes, std::int64_t base)
    {
        const auto width = static_cast<std::int64_t>(ctrlZForm.size());
        // From the last code unit that the bytes searched before may have left unfinished.
        std::int64_t at = std::max(base, searched - width + 1);
        at += (width - at % width) % width;
        searched = base + static_cast<std::int64_t>(bytes.size());
        if (width == 1)
            return bytes.find(kCtrlZ, static_cast<std::size_t>(at - base));
        for (auto i = static_cast<std::size_t>(at - base); i + ctrlZForm.size() <= bytes.size(); i += ctrlZForm.size()) {
            if (bytes.substr(i, ctrlZForm.size()) == ctrlZForm)
                return i;
        }
        return std::string_view::npos;
    }

    /// Ends the list at the first Ctrl-Z among `bytes`, the raw bytes from offset `base` to
    /// the last taken: text mode reads no further, so nothing after it is decoded. How
    /// many of them the list keeps: up to the Ctrl-Z and with it, or all.
    std::size_t EndAtCtrlZ(std::string_view bytes, std::int64_t base)
    {
        if (ctrlZ || ctrlZForm.empty())
            return bytes.size();
        const std::size_t found = FindCtrlZ(bytes, base);
        if (found == std::string_view::npos)
            return bytes.size();
        const std::size_t kept = found + ctrlZForm.size();
        ctrlZ = CtrlZ{base + static_cast<std::int64_t>(found), static_cast<int>(ctrlZForm.size())};
        if (kept < bytes.size())
            bytesAfter = true;
        else if (rawEnd)
            bytesAfter = false;
        rawEnd = true;
        return kept;
    }

    /// Converts whole UTF-8 text to the ANSI code page, leaving out and noting the
    /// characters the code page cannot hold.
    void ToAnsi(std::string_view utf8)
    {
        if (wide) {
            ToCharacters(utf8);
            return;
        }
        while (!utf8.empty()) {
            std::size_t used = 0;
            const TextConverter::Stop stop = toAnsi->Convert(utf8, out, used);
            place.Advance(utf8.substr(0, used));
            utf8.remove_prefix(used);
            if (stop == TextConverter::Stop::Done || utf8.empty())
                break;
            const std::size_t length = static_cast<std::size_t>(std::max(Utf8Sequence(utf8), 1));
            const std::string character(utf8.substr(0, length));
            dropped.push_back({place.line, place.column, character, FirstCodePoint(character)});
            place.Advance(character);
            utf8.remove_prefix(length);
        }
    }

    /// Converts whole UTF-8 text to Characters: each character the code page holds as its
    /// bytes, each other one as a wide Character.
    void ToCharacters(std::string_view utf8)
    {
        place.Advance(utf8);
        // Most text is held whole: one conversion there and one back tell.
        std::string ansi;
        std::size_t used = 0;
        if (toAnsi->Convert(utf8, ansi, used) == TextConverter::Stop::Done && ansi.find(static_cast<char>(WideMark())) == std::string::npos
            && AnsiToUtf8(ansi) == utf8) {
            out += ansi;
            return;
        }
        while (!utf8.empty()) {
            const std::size_t length = static_cast<std::size_t>(std::max(Utf8Sequence(utf8), 1));
            out += CharacterOf(utf8.substr(0, length));
            utf8.remove_prefix(length);
        }
    }

    /// Passes the raw bytes before `end`, all ASCII, through as they are.
    void PassAscii(std::size_t end)
    {
        out.append(raw, 0, end);
        place.Advance(std::string_view(raw).substr(0, end));
        raw.erase(0, end);
    }

    /// "auto" on a list read once: ASCII goes through as it is; the first non-ASCII byte
    /// and the bytes after it to the end of its line, or 64 KiB of them, decide. False
    /// while undecided.
    bool Decide()
    {
        const auto nonAscii = std::find_if(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        if (nonAscii != raw.begin()) {
            PassAscii(static_cast<std::size_t>(nonAscii - raw.begin()));
            lineSearched = 0;
        }
        const std::size_t lineEnd = raw.find('\n', lineSearched);
        lineSearched = raw.size();
        if (raw.empty() || (lineEnd == std::string::npos && raw.size() < kDecideWindow && !rawEnd))
            return false;
        const std::size_t window = std::min(lineEnd == std::string::npos ? raw.size() : lineEnd + 1, kDecideWindow);
        bool invalid = false;
        const std::size_t valid = ValidUtf8Prefix(std::string_view(raw).substr(0, window), invalid);
        // A sequence that the end of the list cuts short is not UTF-8; one that the end of
        // the 64 KiB cuts may go on past it.
        const bool cutShort = valid < window && rawEnd && window == raw.size();
        Begin(invalid || cutShort ? "ansi" : "utf-8");
        return true;
    }

    void DecodeUtf8()
    {
        bool invalid = false;
        const std::size_t valid = ValidUtf8Prefix(raw, invalid);
        ToAnsi(std::string_view(raw).substr(0, valid));
        if (invalid || (rawEnd && valid < raw.size())) {
            const std::string_view rest = std::string_view(raw).substr(valid);
            // The bytes shown: a lead byte and those after it up to the first that breaks
            // its sequence.
            std::size_t shown = 1;
            while (shown < rest.size() && shown < 4 && Utf8Sequence(rest.substr(0, shown)) == -1)
                ++shown;
            Fail("not valid UTF-8: the bytes " + ShownBytes(rest.substr(0, shown)) + " (hex)");
        }
        raw.erase(0, valid);
    }

    void DecodeOther()
    {
        std::string utf8;
        std::size_t used = 0;
        const TextConverter::Stop stop = toUtf8->Convert(raw, utf8, used);
        ToAnsi(utf8);
        const std::string rest = raw.substr(used);
        raw.erase(0, used);
        const std::string name = encoding == "utf-16" ? "UTF-16" : encoding;
        if (stop == TextConverter::Stop::Invalid)
            Fail("not valid " + name + ": the bytes " + ShownBytes(rest) + " (hex)");
        else if (stop == TextConverter::Stop::Incomplete && rawEnd)
            Fail("not valid " + name + ": the list ends inside a character");
    }

    /// Decodes what it can; false when nothing more will ever come.
    bool Produce()
    {
        if (!rawEnd)
            TakeRaw();
        if (!started) {
            // Bytes that cannot begin a byte-order mark go on at once, as they come.
            const bool bomMatters = encoding == "auto" || encoding == "utf-8" || encoding == "utf-16";
            if (bomMatters && MayBeginBom(raw) && !rawEnd)
                return true;
            Start();
        }
        raw.resize(EndAtCtrlZ(raw, rawPosition - static_cast<std::int64_t>(raw.size())));
        if (!error && encoding == "auto" && !Decide())
            return !rawEnd || !raw.empty();
        if (error)
            return false;
        if (encoding == "ansi") {
            out.append(raw);
            raw.clear();
        } else if (encoding == "utf-8") {
            DecodeUtf8();
        } else {
            DecodeOther();
        }
        return !error && !(rawEnd && raw.empty());
    }
};

ListDecoder::ListDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ListDecoder::~ListDecoder() = default;

std::unique_ptr<ListDecoder> ListDecoder::Open(RawSource source, const std::string& encoding, std::string& error, bool wide)
{
    auto impl = std::make_unique<Impl>();
    impl->source = std::move(source);
    impl->wide = wide;
    std::string name = Lower(encoding);
    if (name == "utf8")
        name = "utf-8";
    if (name == "utf16")
        name = "utf-16";
    const bool ours = name == "auto" || name == "ansi" || name == "utf-8" || name == "utf-16";
    if (!impl->Begin(ours ? name : encoding)) {
        error = "unknown encoding \"" + encoding + "\"; see `iconv -l` for the names";
        return nullptr;
    }
    return std::unique_ptr<ListDecoder>(new ListDecoder(std::move(impl)));
}

std::ptrdiff_t ListDecoder::Read(unsigned char* out, std::size_t size)
{
    Impl& d = *impl_;
    // ANSI bytes need no decoding: once the start is past, they go straight through.
    if (d.encoding == "ansi" && d.started && d.outAt == d.out.size() && d.raw.empty()) {
        if (d.rawEnd)
            return d.readError ? -1 : 0;
        const std::ptrdiff_t got = d.source(reinterpret_cast<char*>(out), size);
        if (got <= 0) {
            d.rawEnd = true;
            d.readError = got < 0;
            return got;
        }
        d.rawPosition += got;
        return static_cast<std::ptrdiff_t>(
            d.EndAtCtrlZ(std::string_view(reinterpret_cast<const char*>(out), static_cast<std::size_t>(got)), d.rawPosition - got));
    }
    while (d.outAt == d.out.size()) {
        d.out.clear();
        d.outAt = 0;
        if (!d.Produce() && d.out.empty())
            return d.readError ? -1 : 0;
    }
    const std::size_t n = std::min(size, d.out.size() - d.outAt);
    std::memcpy(out, d.out.data() + d.outAt, n);
    d.outAt += n;
    return static_cast<std::ptrdiff_t>(n);
}

const std::string& ListDecoder::Encoding() const { return impl_->encoding; }

const std::optional<ListError>& ListDecoder::Error() const { return impl_->error; }

bool ListDecoder::HasDropped() const { return !impl_->dropped.empty(); }

std::vector<DroppedCharacter> ListDecoder::TakeDropped() { return std::exchange(impl_->dropped, {}); }

std::int64_t ListDecoder::RawPosition() const { return impl_->rawPosition; }

const std::optional<ListDecoder::CtrlZ>& ListDecoder::EndingCtrlZ() const { return impl_->ctrlZ; }

bool ListDecoder::BytesAfterCtrlZ()
{
    Impl& d = *impl_;
    if (!d.ctrlZ)
        return false;
    if (!d.bytesAfter) {
        char next = 0;
        d.bytesAfter = d.source(&next, 1) > 0;
    }
    return *d.bytesAfter;
}

namespace {

/// What draining a decoder for a while came to.
enum class Drained { More, End, Failed };

/// Reads `decoder` on, handing each piece of ANSI bytes to `take`, until `bytes` more raw
/// bytes have been taken from its source (More) or the list ends: End, or Failed, with
/// `error` set (as ListErrorText tells it for the list `name`), on a read error or bytes
/// not valid in the encoding.
Drained Drain(ListDecoder& decoder, const std::function<void(std::string_view)>& take, const std::string& name,
              std::string& error, std::size_t bytes = static_cast<std::size_t>(-1))
{
    const std::int64_t start = decoder.RawPosition();
    unsigned char buffer[64 * 1024];
    std::ptrdiff_t n;
    while ((n = decoder.Read(buffer, sizeof buffer)) > 0) {
        take(std::string_view(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n)));
        if (static_cast<std::uint64_t>(decoder.RawPosition() - start) >= bytes)
            return Drained::More;
    }
    if (n < 0) {
        error = ListErrorText(name, ListError{0, 0, std::strerror(errno)});
        return Drained::Failed;
    }
    if (decoder.Error()) {
        error = ListErrorText(name, *decoder.Error());
        return Drained::Failed;
    }
    return Drained::End;
}

} // namespace

std::optional<RawSource> FileSource(const std::string& path)
{
    const std::shared_ptr<platform::InputFile> file = platform::InputFile::Open(path);
    if (!file)
        return std::nullopt;
    return RawSource([file](char* out, std::size_t size) -> std::ptrdiff_t {
        for (;;) {
            const std::ptrdiff_t got = file->Read(out, size);
            if (got >= 0 || errno != EINTR)
                return got;
        }
    });
}

std::optional<ListSurvey> SurveyList(RawSource source, const std::string& encoding, const std::string& name, std::string& error)
{
    const std::unique_ptr<ListSurveyor> surveyor = ListSurveyor::Open(std::move(source), encoding, name, error);
    if (!surveyor)
        return std::nullopt;
    while (!surveyor->Step(static_cast<std::size_t>(-1))) {
    }
    return surveyor->Result(error);
}

ListSurveyor::ListSurveyor(std::unique_ptr<ListDecoder> decoder, std::string name)
    : decoder_(std::move(decoder)), name_(std::move(name))
{
}

std::unique_ptr<ListSurveyor> ListSurveyor::Open(RawSource source, const std::string& encoding, const std::string& name, std::string& error)
{
    std::unique_ptr<ListDecoder> decoder = ListDecoder::Open(std::move(source), encoding, error);
    if (!decoder)
        return nullptr;
    return std::unique_ptr<ListSurveyor>(new ListSurveyor(std::move(decoder), name));
}

bool ListSurveyor::Step(std::size_t bytes)
{
    if (ended_)
        return true;
    std::string error;
    const Drained drained = Drain(
        *decoder_,
        [this](std::string_view ansi) {
            survey_.ansiBytes += static_cast<std::int64_t>(ansi.size());
            // Taken piece by piece, so that a list of nothing but such characters keeps
            // memory bounded.
            std::vector<DroppedCharacter> dropped = decoder_->TakeDropped();
            if (!survey_.firstDropped && !dropped.empty())
                survey_.firstDropped = dropped.front();
            survey_.droppedCount += static_cast<std::int64_t>(dropped.size());
        },
        name_, error, bytes);
    if (drained == Drained::More)
        return false;
    ended_ = true;
    if (drained == Drained::Failed)
        error_ = std::move(error);
    return true;
}

std::optional<ListSurvey> ListSurveyor::Result(std::string& error) const
{
    if (error_) {
        error = *error_;
        return std::nullopt;
    }
    return survey_;
}

std::int64_t ListSurveyor::BytesRead() const { return decoder_->RawPosition(); }

crt::Stream* OpenListStream(RawSource source, const std::string& encoding, std::string& error)
{
    const std::shared_ptr<ListDecoder> decoder = ListDecoder::Open(std::move(source), encoding, error);
    if (!decoder)
        return nullptr;
    return crt::OpenSource([decoder](unsigned char* out, std::size_t size) { return decoder->Read(out, size); }, "rt");
}

std::optional<ListText> DecodeList(const std::string& raw, const std::string& encoding, std::string& error)
{
    const std::string used = Lower(encoding) == "auto" ? *DetectEncoding(MemorySource(raw)) : encoding;
    const std::unique_ptr<ListDecoder> decoder = ListDecoder::Open(MemorySource(raw), used, error);
    if (!decoder)
        return std::nullopt;
    ListText text;
    if (Drain(*decoder, [&text](std::string_view ansi) { text.ansi.append(ansi); }, "", error) != Drained::End)
        return std::nullopt;
    text.encoding = decoder->Encoding();
    text.dropped = decoder->TakeDropped();
    return text;
}

std::string ListErrorText(const std::string& name, const ListError& error)
{
    std::string text = name;
    if (error.line > 0) {
        text.append(text.empty() ? "" : ":").append(std::to_string(error.line));
        text.append(":").append(std::to_string(error.column));
    }
    if (!text.empty())
        text.append(": ");
    return text.append(error.reason);
}

std::uint32_t FirstCodePoint(const std::string& utf8)
{
    const std::vector<char32_t> points = CodePoints(utf8);
    return points.empty() ? 0 : points.front();
}

std::string HexBytes(std::string_view bytes, std::string_view separator)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (i > 0)
            out += separator;
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

} // namespace engine
