#pragma once
/// Drawing on several threads: each worker draws Characters on a surface and with fonts
/// of its own and makes each glyph's files, not yet in place; the glyphs come back in the
/// order they were handed in, for the thread that owns the outputs to put their files in
/// place and hand them to the outputs that gather glyphs.

#include "GlyphExporter.h"
#include "GlyphSnapshot.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace cli {

/// One Character drawn by a worker.
struct Drawing {
    std::string character;
    /// What drawing it gave; a glyph with a box is not yet handed to the outputs (its
    /// outcome is Gathered then, until HandOverDrawn).
    engine::GlyphReport report;
    /// Whether the glyph had a box, so that its files were made ready, or was a blank
    /// glyph of no columns for the outputs that take one.
    bool boxed = false;
    /// Whether it was a blank glyph of no columns.
    bool blank = false;
    /// Its files, made whole by the outputs that make a file of each glyph
    /// (engine::OutputList::PrepareEach), not yet in place.
    std::vector<std::vector<engine::PreparedResult>> files;
    /// A copy of the glyph for the outputs that gather, when there are.
    engine::GlyphSnapshot snapshot;
};

/// What a worker's drawer hands its glyph to: the glyph's files are made ready into
/// `drawing`, and a copy kept for the outputs of `outputs` that gather.
class DrawingOutput : public engine::GlyphOutput {
public:
    DrawingOutput(const engine::OutputList& outputs, Drawing& drawing) : outputs_(outputs), drawing_(drawing) {}
    /// One result, Gathered.
    std::vector<engine::OutputResult> Take(const engine::DrawnGlyph& glyph) override;
    /// Whether some output takes a blank glyph of no columns.
    bool TakesBlank() const override { return outputs_.TakesBlank(); }

private:
    const engine::OutputList& outputs_;
    Drawing& drawing_;
};

/// HandOverDrawn: on the thread that owns `outputs`, in list order, puts the files of a
/// worker's `drawing` in place and hands its glyph to the outputs that gather; what
/// became of it is the report's, as though it had been drawn there.
void HandOverDrawn(Drawing& drawing, engine::OutputList& outputs);

class DrawingPool {
public:
    /// Draws a Character into a Drawing.
    using Draw = std::function<void(Drawing&)>;

    /// A pool without workers yet.
    DrawingPool() = default;
    /// Lets each worker end the Character it draws, then ends the threads.
    ~DrawingPool();
    DrawingPool(const DrawingPool&) = delete;
    DrawingPool& operator=(const DrawingPool&) = delete;

    /// Starts one more worker, a thread that draws with `draw` alone (its own fonts and
    /// surface).
    void AddWorker(Draw draw);
    /// How many workers there are.
    std::size_t Workers() const { return threads_.size(); }

    /// Hands in the next Character. Idle workers are woken only once a few Characters
    /// wait, or the next drawing is asked for and not done, so that each wakes for
    /// several instead of one: a wake costs more than drawing a small glyph.
    void Submit(std::string character);
    /// The next Character's drawing, in the order they were handed in; waits for it,
    /// setting the workers to whatever waits.
    Drawing Take();
    /// The next Character's drawing if it is done; else nothing, at once, setting the
    /// workers to whatever waits.
    std::optional<Drawing> TryTake();

private:
    /// How many Characters wait before Submit wakes the workers.
    static constexpr std::size_t kWakeBatch = 8;

    void Work(const Draw& draw);

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    std::deque<std::pair<std::uint64_t, std::string>> queue_;
    std::map<std::uint64_t, Drawing> drawn_;
    std::uint64_t submitted_ = 0;
    std::uint64_t taken_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

/// The memory that the workers may take, in bytes: a quarter of what is available when
/// it is asked, at most 1 GiB.
std::uint64_t WorkerMemoryBudget();

} // namespace cli
