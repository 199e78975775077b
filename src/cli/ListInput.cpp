#include "ListInput.h"

#include "Interrupt.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

std::optional<ListKind> ListInput::KindOf(const std::string& name, std::string& error)
{
    if (name == "-")
        return ListKind::Stream;
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "it is a folder";
        return std::nullopt;
    }
    return S_ISREG(st.st_mode) ? ListKind::Regular : ListKind::Stream;
}

std::ptrdiff_t ListInput::ReadRaw(char* out, std::size_t size)
{
    if (size_ < 0 && waiting_) {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, 0) == 0 && (!waiting_() || StopSignal() != 0)) {
            abandoned_ = true;
            return 0;
        }
    }
    for (;;) {
        const ssize_t got = ::read(fd_, out, size);
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            readError_ = std::error_code(errno, std::generic_category());
            return -1;
        }
        // A stop signal ends the list here; the export then stops as it asked.
        if (StopSignal() != 0)
            return 0;
    }
}

std::unique_ptr<ListInput> ListInput::Open(const std::string& name, const std::string& encoding, std::string& error, bool wide)
{
    std::unique_ptr<ListInput> input(new ListInput);
    if (name == "-") {
        input->fd_ = STDIN_FILENO;
    } else {
        input->fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        input->ownFd_ = input->fd_ >= 0;
    }
    struct stat st {};
    if (input->fd_ < 0 || ::fstat(input->fd_, &st) != 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    const off_t start = S_ISREG(st.st_mode) && name != "-" ? ::lseek(input->fd_, 0, SEEK_CUR) : -1;
    const engine::RawSource source = [list = input.get()](char* out, std::size_t size) { return list->ReadRaw(out, size); };
    std::string used = encoding;
    if (start >= 0) {
        input->size_ = st.st_size;
        // A regular file is read whole once first: "auto" decides from all of it, and a
        // list that is not valid in its encoding is refused before anything is made.
        const bool detect = ::strcasecmp(encoding.c_str(), "auto") == 0;
        if (detect) {
            const std::optional<std::string> detected = engine::DetectEncoding(source);
            if (!detected || ::lseek(input->fd_, start, SEEK_SET) < 0) {
                error = input->ReadErrorText();
                return nullptr;
            }
            used = *detected;
        }
        // What "auto" found to be UTF-8 was checked on the way.
        if (used != "ansi" && !detect) {
            if (!engine::SurveyList(source, used, name, error))
                return nullptr;
            if (::lseek(input->fd_, start, SEEK_SET) < 0) {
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
    if (ownFd_)
        ::close(fd_);
}

std::string ListInput::ReadErrorText() const
{
    return readError_ ? readError_.message() : std::strerror(errno);
}

std::optional<ListInput::UnreadRest> ListInput::UnreadAfterCtrlZ()
{
    const std::optional<engine::ListDecoder::CtrlZ>& ctrlZ = decoder_->EndingCtrlZ();
    if (!ctrlZ)
        return std::nullopt;
    if (size_ >= 0) {
        const std::int64_t after = size_ - ctrlZ->offset - ctrlZ->width;
        return after > 0 ? std::optional(UnreadRest{ctrlZ->offset, after}) : std::nullopt;
    }
    return decoder_->BytesAfterCtrlZ() ? std::optional(UnreadRest{ctrlZ->offset, std::nullopt}) : std::nullopt;
}

} // namespace cli
