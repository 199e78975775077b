/*
 * Runs drawing on worker threads and hands the results back in the order they were submitted.
 * Submit numbers each Character with submitted_ and queues it. A worker in Work pops a job under
 * mutex_, draws outside the lock, and files the result in drawn_ under its number. Take and
 * TryTake hand out only the drawing numbered taken_, so a later glyph finished early waits in
 * drawn_. Glyph handling is split: DrawingOutput prepares the files on the worker, and
 * HandOverDrawn completes them on the thread that owns the outputs.
 */
#include "DrawingPool.h"

#include "Kernel.h"


namespace cli {

std::vector<engine::OutputResult> DrawingOutput::Take(const engine::DrawnGlyph& glyph)
{
    drawing_.boxed = true;
    // A crop of zero width marks a blank glyph.
    drawing_.blank = glyph.crop.width == 0;
    drawing_.files = outputs_.PrepareEach(glyph);
    // A snapshot is kept only when some output gathers. HandOverDrawn passes it on later.
    if (outputs_.Gathers())
        drawing_.snapshot.Take(glyph);
    return {{engine::GlyphOutcome::Gathered, {}, {}}};
}

void HandOverDrawn(Drawing& drawing, engine::OutputList& outputs)
{
    if (!drawing.boxed)
        return;
    const std::optional<engine::DrawnGlyph> glyph
        = drawing.snapshot.Taken() ? std::optional(drawing.snapshot.Glyph()) : std::nullopt;
    // Complete puts the prepared files in place, with the snapshot or null for the gathering
    // outputs. TakeResults folds the outcome into the report.
    engine::TakeResults(drawing.report, outputs.Complete(std::move(drawing.files), glyph ? &*glyph : nullptr), drawing.blank);
}

void DrawingPool::AddWorker(Draw draw)
{
    threads_.emplace_back([this, draw = std::move(draw)] { Work(draw); });
}

DrawingPool::~DrawingPool()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void DrawingPool::Submit(std::string character)
{
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        queue_.emplace_back(submitted_++, std::move(character));
        // Workers wake only once kWakeBatch (8) Characters wait. Smaller batches are started by
        // Take or TryTake.
        wake = queue_.size() >= kWakeBatch;
    }
    if (wake)
        work_.notify_all();
}

Drawing DrawingPool::Take()
{
    std::unique_lock lock(mutex_);
    // Whatever waits is drawn now, however little it is.
    if (!queue_.empty())
        work_.notify_all();
    // Waits for exactly the number taken_, so results come out in order even when workers finish
    // out of it.
    done_.wait(lock, [this] { return drawn_.count(taken_) > 0; });
    const auto next = drawn_.find(taken_++);
    Drawing drawing = std::move(next->second);
    drawn_.erase(next);
    return drawing;
}

std::optional<Drawing> DrawingPool::TryTake()
{
    const std::lock_guard lock(mutex_);
    const auto next = drawn_.find(taken_);
    if (next == drawn_.end()) {
        if (!queue_.empty())
            work_.notify_all();
        return std::nullopt;
    }
    ++taken_;
    Drawing drawing = std::move(next->second);
    drawn_.erase(next);
    return drawing;
}

void DrawingPool::Work(const Draw& draw)
{
    for (;;) {
        std::pair<std::uint64_t, std::string> job;
        {
            std::unique_lock lock(mutex_);
            work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // A stop returns even while jobs are still queued. A drawing in progress finishes
            // first, because the lock is held only between jobs.
            if (stopping_)
                return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        Drawing drawing;
        drawing.character = std::move(job.second);
        draw(drawing);
        {
            const std::lock_guard lock(mutex_);
            drawn_.emplace(job.first, std::move(drawing));
        }
        done_.notify_all();
    }
}

std::uint64_t WorkerMemoryBudget()
{
    constexpr std::uint64_t kMost = std::uint64_t{1} << 30;
    const std::optional<std::uint64_t> available = AvailableMemory();
    // For example, 2 GiB available gives 512 MiB, and 8 GiB gives 2 GiB, capped to 1 GiB. When the
    // memory is unknown, the budget is 1 GiB.
    return available ? std::min(kMost, *available / 4) : kMost;
}

} // namespace cli
