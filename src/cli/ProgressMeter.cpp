#include "ProgressMeter.h"

#include <cstdio>
#include <ostream>

namespace cli {

namespace {
constexpr int kBarWidth = 30;
}

ProgressMeter::ProgressMeter(std::ostream& out, bool enabled)
    : out_(out), enabled_(enabled), start_(std::chrono::steady_clock::now()), lastDraw_(start_)
{
}

void ProgressMeter::Update(int glyphs, std::optional<double> done)
{
    glyphs_ = glyphs;
    done_ = done;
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
    char line[160];
    // The first tenth of a second says too little about the rate to show one.
    const double perSecond = seconds >= 0.1 ? glyphs_ / seconds : -1;
    char rate[32] = "-- glyphs/s";
    if (perSecond >= 0)
        std::snprintf(rate, sizeof rate, "%.0f glyphs/s", perSecond);
    if (!done_) {
        std::snprintf(line, sizeof line, "%d glyphs  %s ", glyphs_, rate);
        return line;
    }
    const double done = *done_ < 0 ? 0 : *done_ > 1 ? 1 : *done_;
    const int filled = static_cast<int>(kBarWidth * done);
    char left[24] = "--:-- left";
    if (seconds >= 0.1 && done > 0) {
        const int remaining = static_cast<int>(seconds * (1 - done) / done + 0.5);
        std::snprintf(left, sizeof left, "%d:%02d left", remaining / 60, remaining % 60);
    }
    std::snprintf(line, sizeof line, "[%s%s] %3.0f%%  %d glyphs  %s  %s ", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                  std::string(static_cast<std::size_t>(kBarWidth - filled), '.').c_str(), done * 100, glyphs_, rate, left);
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
