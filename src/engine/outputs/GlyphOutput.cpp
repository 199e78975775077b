/*
 * Ties an export's outputs together and turns write errors into outcomes. OutputList hands each
 * glyph to its outputs in the order they were added, skipping a glyph of zero crop width for
 * outputs whose TakesBlank is false. PrepareEach and Complete split this in two, so that per-glyph
 * files are encoded first and named later while gathering outputs get the glyph in Complete.
 * PlacePrepared names prepared files and moves one to its code-point name when the folding record
 * says its name shows another file.
 */
#include "GlyphOutput.h"

#include "WideCharacter.h"

#include "CodePage.h"
#include "FoldingFolder.h"

#include <algorithm>
#include <filesystem>

namespace engine {

namespace {

/// Whether the folder a file was to go into is gone, so that no other file can go there.
bool FolderGone(const std::string& path, std::error_code error)
{
    // Only a missing path component can point to a vanished folder; any other error is an ordinary
    // Failed.
    if (error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
        return false;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    // A path with no folder part is checked against "."; the error is swallowed, so a folder whose
    // state cannot be read counts as gone. For example, "out/a.bmp" failing after out was deleted
    // gives FolderMissing.
    return !std::filesystem::is_directory(folder.empty() ? std::filesystem::path(".") : folder, ignored);
}

} // namespace

OutputResult WriteResult(std::string path, std::error_code error)
{
    if (!error)
        return {GlyphOutcome::Written, std::move(path), {}};
    const GlyphOutcome outcome = FolderGone(path, error) ? GlyphOutcome::FolderMissing : GlyphOutcome::Failed;
    return {outcome, std::move(path), error};
}

std::vector<OutputResult> PlacePrepared(std::vector<PreparedResult> prepared, PlacedFiles* placed)
{
    std::vector<OutputResult> results;
    results.reserve(prepared.size());
    for (PreparedResult& file : prepared) {
        // Results other than Written, such as OutOfMemory or NoName, pass through unchanged.
        if (file.result.outcome == GlyphOutcome::Written) {
            std::string path = std::move(file.result.path);
            std::string ownPath;
            // ownPath keeps the character name the file could not take; the code-point path is
            // used instead.
            if (placed != nullptr && !file.byCodePoint.empty() && placed->ShowsAnother(path)) {
                ownPath = std::move(path);
                path = std::move(file.byCodePoint);
            }
            const std::error_code error = file.file.PlaceAs(path);
            file.result = WriteResult(std::move(path), error);
            file.result.ownPath = std::move(ownPath);
            // Only a file that really landed is recorded, under the path it took, so later names
            // are checked against it.
            if (placed != nullptr && !error)
                placed->Placed(file.result.path, file.fingerprint);
        }
        results.push_back(std::move(file.result));
    }
    return results;
}

std::optional<char32_t> CodePointOf(std::string_view character)
{
    // An empty or unconvertible character gives nothing; for a character of several code points
    // only the first is returned.
    const std::optional<std::string> text = CharacterUtf8(character);
    const std::vector<char32_t> codePoints = text ? CodePoints(*text) : std::vector<char32_t>();
    if (codePoints.empty())
        return std::nullopt;
    return codePoints.front();
}

void OutputList::Add(std::unique_ptr<GlyphOutput> output)
{
    outputs_.push_back(std::move(output));
}

std::vector<OutputResult> OutputList::Take(const DrawnGlyph& glyph)
{
    std::vector<OutputResult> results;
    for (const std::unique_ptr<GlyphOutput>& output : outputs_) {
        if (glyph.crop.width == 0 && !output->TakesBlank())
            continue;
        std::vector<OutputResult> taken = output->Take(glyph);
        results.insert(results.end(), std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
    }
    return results;
}

bool OutputList::TakesBlank() const
{
    return std::any_of(outputs_.begin(), outputs_.end(), [](const std::unique_ptr<GlyphOutput>& output) { return output->TakesBlank(); });
}

std::vector<OutputResult> OutputList::Finish()
{
    std::vector<OutputResult> results;
    for (const std::unique_ptr<GlyphOutput>& output : outputs_) {
        std::vector<OutputResult> finished = output->Finish();
        results.insert(results.end(), std::make_move_iterator(finished.begin()), std::make_move_iterator(finished.end()));
    }
    return results;
}

std::vector<std::vector<PreparedResult>> OutputList::PrepareEach(const DrawnGlyph& glyph) const
{
    std::vector<std::vector<PreparedResult>> prepared(outputs_.size());
    for (std::size_t k = 0; k < outputs_.size(); ++k) {
        if (outputs_[k]->FileEach() && (glyph.crop.width > 0 || outputs_[k]->TakesBlank()))
            prepared[k] = outputs_[k]->Prepare(glyph);
    }
    return prepared;
}

bool OutputList::Gathers() const
{
    return std::any_of(outputs_.begin(), outputs_.end(), [](const auto& output) { return !output->FileEach(); });
}

std::vector<OutputResult> OutputList::Complete(std::vector<std::vector<PreparedResult>> prepared, const DrawnGlyph* glyph)
{
    std::vector<OutputResult> results;
    for (std::size_t k = 0; k < outputs_.size(); ++k) {
        // With a null glyph the prepared files are still placed, but gathering outputs get
        // nothing; an output that PrepareEach skipped gets an empty list here.
        const bool takes = glyph != nullptr && (glyph->crop.width > 0 || outputs_[k]->TakesBlank());
        std::vector<OutputResult> taken = outputs_[k]->FileEach() ? outputs_[k]->Place(std::move(prepared[k]))
            : takes                                               ? outputs_[k]->Take(*glyph)
                                                                  : std::vector<OutputResult>();
        results.insert(results.end(), std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
    }
    return results;
}

} // namespace engine
