#include "ProgressMeter.h"

#include <cstdio>
#include <ostream>

namespace cli {

namespace {
constexpr int kBarWidth = 30;
}

ProgressMeter::ProgressMeter(std::ostream& out, int total, bool enabled)
    : out_(out), total_(total), enabled_(enabled), start_(std::chrono::steady_clock::now()), lastDraw_(start_)
{
}

void ProgressMeter::Step()
{
    ++done_;
    if (!enabled_)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && now - lastDraw_ < std::chrono::milliseconds(100) && done_ < total_)
        return;
    lastDraw_ = now;
    Draw();
}

void ProgressMeter::Draw()
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const int filled = total_ > 0 ? kBarWidth * done_ / total_ : kBarWidth;
    char rate[48] = "-- glyphs/s  --:-- left";
    // The first tenth of a second says too little about the rate to show one.
    if (seconds >= 0.1) {
        const double perSecond = done_ / seconds;
        const int left = static_cast<int>((total_ - done_) / perSecond + 0.5);
        std::snprintf(rate, sizeof rate, "%.0f glyphs/s  %d:%02d left", perSecond, left / 60, left % 60);
    }
    char line[160];
    std::snprintf(line, sizeof line, "\r[%s%s] %d/%d  %s ", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                  std::string(static_cast<std::size_t>(kBarWidth - filled), '.').c_str(), done_, total_, rate);
    out_ << line << std::flush;
    drawn_ = true;
}

void ProgressMeter::Clear()
{
    if (drawn_)
        out_ << "\r\033[K";
    drawn_ = false;
}

void ProgressMeter::Message(const std::string& text)
{
    Clear();
    out_ << text;
    if (enabled_)
        Draw();
}

void ProgressMeter::Finish()
{
    Clear();
    out_ << std::flush;
}

} // namespace cli
