#pragma once
/// Progress on a terminal, redrawn in place: the glyphs exported and their rate, and,
/// where the list's length is known, a bar and the time left. Every message and redraw
/// is one write.

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>

namespace cli {

class ProgressMeter {
public:
    /// A meter drawn on `out` when `enabled`.
    ProgressMeter(std::ostream& out, bool enabled);

    /// `glyphs` exported so far and, when known, the part of the list read (0 to 1);
    /// redraws at most ten times a second.
    void Update(int glyphs, std::optional<double> done);
    /// Prints `text` (a whole line) above the bar.
    void Message(const std::string& text);
    /// Clears the bar.
    void Finish();

private:
    /// The bar's line as it stands.
    std::string Line() const;
    /// Clears the bar if it is drawn, and says so in the text to write.
    std::string Clear();

    std::ostream& out_;
    bool enabled_;
    bool drawn_ = false;
    int glyphs_ = 0;
    std::optional<double> done_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
};

} // namespace cli
