/*
 * Opens the character list and wraps it as a CRT text stream. Raw bytes flow from the platform
 * file through ReadRaw into an engine::ListDecoder, whose Read feeds the stream made by
 * OpenStream. For a regular file, Open first reads it once to detect or check the encoding, then
 * seeks back to where it started, so the decoder reads it from that same position. ReadRaw is
 * where stop signals and the waiting callback can end a stream early, and its failures are kept in
 * readError_ for ReadErrorText.
 */
#include "ListInput.h"

#include "FileFacts.h"
#include "LatinCase.h"
#include "StopSignal.h"

#include <cerrno>
#include <cstring>

namespace cli {

std::optional<ListKind> ListInput::KindOf(const std::string& name, std::string& error)
{
    // "-" means standard input without looking at the file system.
    if (name == "-")
        return ListKind::Stream;
    std::error_code looked;
    const std::optional<platform::FileKind> kind = platform::KindOfFile(name, looked);
    if (!kind) {
        error = looked.message();
        return std::nullopt;
    }
    if (*kind == platform::FileKind::Folder) {
        error = "it is a folder";
        return std::nullopt;
    }
    // Anything that exists but is neither a regular file nor a folder, such as a pipe, FIFO or
    // device, is read as a stream.
    return *kind == platform::FileKind::Regular ? ListKind::Regular : ListKind::Stream;
}

std::ptrdiff_t ListInput::ReadRaw(char* out, std::size_t size)
{
    // This applies only to a stream (size_ is -1) that has a callback. When no bytes are ready and
    // either the callback declines or a stop signal has come, 0 ends the list as if it had ended,
    // and Abandoned turns true.
    if (size_ < 0 && waiting_) {
        if (!file_->Ready() && (!waiting_() || platform::StopSignal() != 0)) {
            abandoned_ = true;
            return 0;
        }
    }
    for (;;) {
        const std::ptrdiff_t got = file_->Read(out, size);
        if (got >= 0)
            return got;
        // A read that a signal interrupts is tried again unless a stop signal is pending, which
        // ends the list with 0; any other error is kept and returned as -1.
        if (errno != EINTR) {
            readError_ = std::error_code(errno, std::generic_category());
            return -1;
        }
        // A stop signal ends the list here; the export then stops as it asked.
        if (platform::StopSignal() != 0)
            return 0;
    }
}

std::unique_ptr<ListInput> ListInput::Open(const std::string& name, const std::string& encoding, std::string& error, bool wide)
{
    std::unique_ptr<ListInput> input(new ListInput);
    input->file_ = name == "-" ? platform::InputFile::StandardInput() : platform::InputFile::Open(name);
    if (!input->file_) {
        error = std::strerror(errno);
        return nullptr;
    }
    const std::optional<std::int64_t> size = input->file_->RegularSize();
    // start stays -1 for standard input and for any file without a regular size, which skips the
    // first read; otherwise it is the position to seek back to.
    const std::int64_t start = size && name != "-" ? input->file_->Position() : -1;
    // Detection, the survey and the decoder all read through ReadRaw, so stop signals and read
    // errors are met the same way in each pass.
    const engine::RawSource source = [list = input.get()](char* out, std::size_t size) { return list->ReadRaw(out, size); };
    std::string used = encoding;
    if (start >= 0) {
        input->size_ = *size;
        // A regular file is read whole once first: "auto" decides from all of it, and a
        // list that is not valid in its encoding is refused before anything is made.
        const bool detect = SameName(encoding, "auto");
        if (detect) {
            const std::optional<std::string> detected = engine::DetectEncoding(source);
            if (!detected || !input->file_->Seek(start)) {
                error = input->ReadErrorText();
                return nullptr;
            }
            used = *detected;
        }
        // What "auto" found to be UTF-8 was checked on the way.
        if (used != "ansi" && !detect) {
            if (!engine::SurveyList(source, used, name, error))
                return nullptr;
            if (!input->file_->Seek(start)) {
                error = input->ReadErrorText();
                return nullptr;
            }
        }
    }
    input->decoder_ = engine::ListDecoder::Open(source, used, error, wide);
    if (!input->decoder_)
        return nullptr;
    input->OpenStream();
    return input;
}

void ListInput::OpenStream()
{
    // The stream, opened in text mode, pulls its bytes from the decoder.
    stream_ = crt::OpenSource([decoder = decoder_.get()](unsigned char* out, std::size_t size) { return decoder->Read(out, size); }, "rt");
}

std::unique_ptr<ListInput> ListInput::FromText(std::string text)
{
    std::unique_ptr<ListInput> input(new ListInput);
    input->text_ = std::move(text);
    std::string error;
    input->decoder_ = engine::ListDecoder::Open(engine::MemorySource(input->text_), "utf-8", error);
    input->OpenStream();
    return input;
}

ListInput::~ListInput()
{
    if (stream_ != nullptr)
        crt::fclose(stream_);
}

std::string ListInput::ReadErrorText() const
{
    // When no read failed, errno holds what a failed open or seek left.
    return readError_ ? readError_.message() : std::strerror(errno);
}

std::optional<ListInput::UnreadRest> ListInput::UnreadAfterCtrlZ()
{
    const std::optional<engine::ListDecoder::CtrlZ>& ctrlZ = decoder_->EndingCtrlZ();
    if (!ctrlZ)
        return std::nullopt;
    // For a file, the rest is counted from its size: with size 100, a Ctrl-Z at offset 90 and
    // width 1 leaves 9 bytes; 0 or fewer gives nothing.
    if (size_ >= 0) {
        const std::int64_t after = size_ - ctrlZ->offset - ctrlZ->width;
        return after > 0 ? std::optional(UnreadRest{ctrlZ->offset, after}) : std::nullopt;
    }
    // A stream's remaining length is unknown, so the decoder is only asked whether any byte
    // follows.
    return decoder_->BytesAfterCtrlZ() ? std::optional(UnreadRest{ctrlZ->offset, std::nullopt}) : std::nullopt;
}

} // namespace cli
