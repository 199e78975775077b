#include "ProgressMeter.h"

#include "Console.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace cli {

namespace {

constexpr int kBarWidth = 30;

} // namespace

ProgressMeter::ProgressMeter(std::ostream& out, bool enabled, std::optional<int> total)
    : out_(out), enabled_(enabled), total_(total), start_(std::chrono::steady_clock::now()), lastDraw_(start_)
{
}

void ProgressMeter::Update(int glyphs)
{
    glyphs_ = glyphs;
    if (!enabled_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && now - lastDraw_ < std::chrono::milliseconds(100))
        return;
    lastDraw_ = now;
    const std::string text = Clear() + Line();
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    out_.flush();
    drawn_ = true;
}

std::string ProgressMeter::Line() const
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    char text[160];
    // The first tenth of a second says too little about the rate to show one.
    char rate[32] = "-- glyphs/s";
    if (seconds >= 0.1)
        std::snprintf(rate, sizeof rate, "%.0f glyphs/s", glyphs_ / seconds);
    // The glyphs done of the total, in whole parts of `whole`, truncated: a list file that
    // grew since it was counted holds more than the total, and stops at all of it.
    const auto part = [this](long long whole) {
        return *total_ > 0 ? static_cast<int>(std::min<long long>(whole, whole * glyphs_ / *total_)) : static_cast<int>(whole);
    };
    if (total_) {
        char left[24] = "--:-- left";
        if (seconds >= 0.1 && glyphs_ > 0) {
            const int remaining = static_cast<int>(seconds * std::max(0, *total_ - glyphs_) / glyphs_ + 0.5);
            std::snprintf(left, sizeof left, "%d:%02d left", remaining / 60, remaining % 60);
        }
        std::snprintf(text, sizeof text, " %3d%%  %d/%d glyphs  %s  %s ", part(100), glyphs_, *total_, rate, left);
    } else {
        std::snprintf(text, sizeof text, "%d glyphs  %s ", glyphs_, rate);
    }
    // The line fits the terminal, so that it is redrawn in place: the bar gives way first,
    // then the end of the text.
    const int columns = platform::TerminalColumns(platform::StandardStream::Error);
    const int room = columns > 0 ? columns - 1 : 1 << 16;
    std::string line = text;
    if (total_) {
        const int barWidth = std::min(kBarWidth, room - static_cast<int>(line.size()) - 2);
        if (barWidth >= 5) {
            const int filled = part(barWidth);
            line = "[" + std::string(static_cast<std::size_t>(filled), '#') + std::string(static_cast<std::size_t>(barWidth - filled), '.')
                + "]" + line;
        } else {
            line.erase(0, 1);
        }
    }
    if (static_cast<int>(line.size()) > room)
        line.resize(static_cast<std::size_t>(std::max(room, 0)));
    return line;
}

std::string ProgressMeter::Clear()
{
    const bool wasDrawn = drawn_;
    drawn_ = false;
    return wasDrawn ? "\r\033[K" : "";
}

void ProgressMeter::Message(const std::string& text)
{
    std::string all = Clear() + text;
    if (enabled_) {
        all += Line();
        drawn_ = true;
    }
    out_.write(all.data(), static_cast<std::streamsize>(all.size()));
    out_.flush();
}

void ProgressMeter::Finish()
{
    const std::string text = Clear();
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    out_.flush();
}

} // namespace cli
