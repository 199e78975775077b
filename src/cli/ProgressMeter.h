#pragma once
/// Progress on a terminal, redrawn in place: the glyphs exported and their rate, and,
/// where their total is known, a bar, the part done and the time left. Every message and
/// redraw is one write.

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>

namespace cli {

class ProgressMeter {
public:
    /// A meter drawn on `out` when `enabled`, counting toward `total` glyphs when it is
    /// known.
    ProgressMeter(std::ostream& out, bool enabled, std::optional<int> total);

    /// `glyphs` exported so far; redraws at most ten times a second.
    void Update(int glyphs);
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
    std::optional<int> total_;
    bool drawn_ = false;
    int glyphs_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
};

} // namespace cli
