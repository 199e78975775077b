/*
 * Feeds an export its Characters one at a time, each only the first time it is met. Open builds an
 * ordered list of sources: the list input first when one is named, then each --chars or --charset
 * value. Next walks them through current_, moving past a source once it is spent. Sources with a
 * ListInput are collected through engine::CollectStep, and plain code point sources go through
 * NextNamed. All sources share characters_, which decides what is new across them. A decode error,
 * a read error or an abandoned wait moves current_ past the end, so Ended is true and Problem
 * holds any message.
 */
#include "CharacterFeed.h"

#include "LatinCase.h"

#include "NamedChars.h"
#include "CodePage.h"
#include "Collector.h"
#include "StopSignal.h"
#include "WideCharacter.h"

#include <cstdint>

namespace cli {

std::unique_ptr<CharacterFeed> CharacterFeed::Open(const Config& config, const std::function<std::vector<char32_t>()>& faceCodePoints,
                                                   std::string& problem)
{
    std::unique_ptr<CharacterFeed> feed(new CharacterFeed);
    feed->config_ = &config;
    // Duplicates are judged case-sensitively, so 'a' and 'A' stay two Characters.
    feed->characters_.SetCaseSensitive(true);
    if (!config.list.empty()) {
        const std::string name = config.list == "-" ? "standard input" : config.list;
        std::unique_ptr<ListInput> list = ListInput::Open(config.list, config.encoding, problem, !config.codePageOnly);
        if (!list) {
            // A list that is not valid in its encoding says where; others say which list.
            if (problem.rfind(config.list + ":", 0) != 0)
                problem = name + ": " + problem;
            return nullptr;
        }
        // When there is a list, it is always sources_[0]. Next relies on that to give list
        // messages a line and column, and WhenWaiting relies on it to hook only the list.
        feed->sources_.push_back({name, std::move(list), {}});
    }
    for (const NamedCharacters& named : config.named) {
        const std::optional<std::vector<char32_t>> points
            = named.set ? CharsOfSet(named.value, problem, faceCodePoints) : CharsOfItems(named.value, problem);
        if (!points) {
            // The option is prefixed so that the message says which argument was refused.
            problem = (named.set ? "--charset: " : "--chars: ") + problem;
            return nullptr;
        }
        const std::string name = (named.set ? "--charset " : "--chars ") + named.value;
        if (!config.codePageOnly) {
            feed->sources_.push_back({name, nullptr, std::move(*points)});
            continue;
        }
        // Only the code page's characters: read as a UTF-8 list is, a code point a line; a
        // line break is no line's character.
        std::string text;
        for (const char32_t cp : *points) {
            // Each code point becomes a line of its own, so {A, U+000A, B} gives "A\nB\n". A
            // U+000A would only end an empty line, so it is left out.
            if (cp != U'\n')
                text += Utf8Of(cp) + "\n";
        }
        feed->sources_.push_back({name, ListInput::FromText(text), {}});
    }
    return feed;
}

std::optional<std::string> CharacterFeed::NextNamed(Source& source, const std::function<void()>& tick, std::uint64_t& step,
                                                    std::uint64_t steps)
{
    // step is shared with Next's loop, so named code points and list steps use up one budget of
    // steps. The stop signal is polled at every step.
    for (; source.next < source.codePoints.size() && step <= steps && platform::StopSignal() == 0; ++step) {
        const char32_t cp = source.codePoints[source.next++];
        // Ticks at steps 4096, 8192 and so on, so a long run of repeats still shows progress.
        if (step % 4096 == 0)
            tick();
        // No Character holds a NUL, and a list's text never gives its tab, line feed,
        // carriage return or Ctrl-Z as one; a named space is drawn.
        if (cp == 0 || cp == U'\t' || cp == U'\n' || cp == U'\r' || cp == 0x1A)
            continue;
        // AddIfNew is true only the first time this Character's string enters characters_. A
        // repeat uses a step and gives nothing.
        const std::string character = engine::CharacterOf(Utf8Of(cp));
        if (engine::AddIfNew(characters_, character.c_str()))
            return character;
    }
    return std::nullopt;
}

std::optional<std::string> CharacterFeed::Next(const std::function<void(const std::string&)>& warn, const std::function<void()>& tick,
                                               std::uint64_t steps)
{
    char line[engine::kLineBufferSize];
    char character[engine::kCharacterBufferSize];
    for (std::uint64_t step = 1; step <= steps && current_ < sources_.size() && platform::StopSignal() == 0; ++step) {
        Source& source = sources_[current_];
        if (!source.input) {
            if (std::optional<std::string> named = NextNamed(source, tick, step, steps))
                return named;
            // Nothing comes back either when the code points are spent or when the steps or a stop
            // cut the run short. Only the first case moves on to the next source.
            if (source.next == source.codePoints.size())
                ++current_;
            continue;
        }
        // Messages are given a line and column only for this source. Named characters read as a
        // list under --code-page-only get none.
        const bool list = current_ == 0 && !config_->list.empty();
        // A list read as its bytes holds no wide Character, whatever its bytes.
        const bool wide = !config_->codePageOnly && source.input->Decoder().Encoding() != "ansi";
        const engine::Collected collected
            = engine::CollectStep(source.input->Stream(), config_->allCharacters, line, character, characters_, wide);
        // Characters the decoder dropped are warned of as soon as each step drops them, not at the
        // end.
        if (source.input->Decoder().HasDropped()) {
            for (const engine::DroppedCharacter& d : source.input->Decoder().TakeDropped()) {
                // The place is the list's; named characters have none worth telling.
                const std::string place = list ? ":" + std::to_string(d.line) + ":" + std::to_string(d.column) : "";
                // GetACP gives the number of the active Windows ANSI code page that the character
                // could not be held in.
                warn(source.name + place + ": " + d.character + " (" + CodePointName(d.codePoint) + ") has no form in code page "
                     + std::to_string(GetACP()) + "; left out\n");
            }
        }
        // The cause of End is checked in this order: a stop, an abandoned wait, a decode error, a
        // read error, and then a normal end.
        if (collected == engine::Collected::End) {
            // A stop leaves current_ where it is, so Ended stays false.
            if (platform::StopSignal() != 0)
                break;
            // The waiting callback returned false. Every source ends here, and no problem is set.
            if (source.input->Abandoned()) {
                current_ = sources_.size();
                break;
            }
            if (const std::optional<engine::ListError>& bad = source.input->Decoder().Error()) {
                // With --encoding auto, the message adds that the guessed encoding binds the rest
                // of the list.
                const bool guessed = SameName(config_->encoding, "auto");
                problem_ = engine::ListErrorText(source.name, *bad)
                    + (guessed ? "; the start of the list was read as " + source.input->Decoder().Encoding()
                                     + ", so the rest must be too: name its encoding with --encoding"
                               : std::string())
                    + ". The list stops there.";
                current_ = sources_.size();
                break;
            }
            if (source.input->ReadError()) {
                problem_ = "cannot read the list file \"" + config_->list + "\": " + source.input->ReadError().message() + ".";
                current_ = sources_.size();
                break;
            }
            // Only the list is warned of a Ctrl-Z end. Named characters read as a list get no such
            // warning.
            if (list) {
                if (const std::optional<ListInput::UnreadRest> rest = source.input->UnreadAfterCtrlZ()) {
                    warn(source.name + ": the list ends at the Ctrl-Z byte at offset " + std::to_string(rest->ctrlZOffset)
                         + " (text mode); "
                         + (rest->bytes ? std::to_string(*rest->bytes) + " bytes after it were not read" : "the rest was not read")
                         + "\n");
                }
            }
            ++current_;
            continue;
        }
        if (step % 4096 == 0)
            tick();
        // Repeats and other results that are not New use a step but return nothing.
        if (collected != engine::Collected::New)
            continue;
        // A wide Character is returned as collected. Any other Character goes through ReadBack,
        // and one that gives nothing is passed over.
        if (engine::IsWide(character))
            return std::string(character);
        if (std::optional<std::string> read = engine::ReadBack(character))
            return read;
    }
    return std::nullopt;
}

std::string CharacterFeed::Problem() const
{
    return problem_;
}

void CharacterFeed::WhenWaiting(std::function<bool()> waiting)
{
    // Only a named list can wait for bytes; named characters alone have nothing to hook.
    if (!config_->list.empty() && !sources_.empty())
        sources_.front().input->WhenWaiting(std::move(waiting));
}

} // namespace cli
