#pragma once
/// The Characters of an export, each once, in the order first met: those of the list,
/// then those named with --chars and --charset in the order given. The list is read as a
/// stream through its decoder, its characters beyond the code page as wide Characters
/// (WideCharacter.h); a named code point is a Character as it stands, a space too. With
/// --code-page-only the named characters are read as a UTF-8 list is, and a source leaves
/// out what the code page cannot hold. What a source leaves out is told as it comes, and
/// so are the bytes after a Ctrl-Z that ended the list.

#include "Classes.h"
#include "ListInput.h"
#include "Options.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cli {

class CharacterFeed {
public:
    /// Opens the sources `config` names; `faceCodePoints` gives the code points the face
    /// maps, for --charset font, and is called only then. Nothing, with `problem` set to
    /// the message (without the program's name), when the list cannot be opened or a
    /// --chars value or a set is refused.
    static std::unique_ptr<CharacterFeed> Open(const Config& config, const std::function<std::vector<char32_t>()>& faceCodePoints,
                                               std::string& problem);

    /// The next Character first met, as the work file gives it back; nothing at the end,
    /// when a source stopped on an error (Problem), when a stop signal came, or when
    /// `steps` reading steps met nothing new. `warn` gets each message to show, a line
    /// each; `tick` is called now and then while many Characters are met that are not new.
    std::optional<std::string> Next(const std::function<void(const std::string&)>& warn, const std::function<void()>& tick,
                                    std::uint64_t steps = UINT64_MAX);

    /// Whether every source has been read to its end, or stopped on an error.
    bool Ended() const { return current_ >= sources_.size(); }

    /// Why the Characters stopped before their end: the message, or empty.
    std::string Problem() const;

    /// Has `waiting` called each time the list, a stream, is about to wait for bytes that
    /// have not come; when it returns false, the Characters end there.
    void WhenWaiting(std::function<bool()> waiting);

private:
    struct Source {
        std::string name; ///< as messages name it
        /// The list, or the named characters read as one (--code-page-only); null for
        /// named code points taken as they are.
        std::unique_ptr<ListInput> input;
        std::vector<char32_t> codePoints;
        std::size_t next = 0; ///< the next of codePoints
    };

    /// The next Character first met among a source's named code points, taking the steps
    /// from `step` up to `steps` (`step` left at the last taken); nothing when they end first.
    std::optional<std::string> NextNamed(Source& source, const std::function<void()>& tick, std::uint64_t& step,
                                         std::uint64_t steps);

    CharacterFeed() = default;

    const Config* config_ = nullptr;
    std::vector<Source> sources_;
    std::size_t current_ = 0;
    TStringList characters_;
    std::string problem_;
};

} // namespace cli
