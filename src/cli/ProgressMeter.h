#pragma once
/// A progress bar on a terminal: done/total, rate and time left, redrawn in place.

#include <chrono>
#include <iosfwd>
#include <string>

namespace cli {

class ProgressMeter {
public:
    /// A meter over `total` steps, drawn on `out` when `enabled`.
    ProgressMeter(std::ostream& out, int total, bool enabled);

    /// Counts one step begun and redraws at most ten times a second.
    void Step();
    /// Prints a message on a line of its own above the bar.
    void Message(const std::string& text);
    /// Clears the bar.
    void Finish();

private:
    void Draw();
    void Clear();

    std::ostream& out_;
    int total_;
    int done_ = 0;
    bool enabled_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
};

} // namespace cli
