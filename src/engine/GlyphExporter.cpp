#include "GlyphExporter.h"

#include "BitmapFile.h"
#include "FileWriter.h"
#include "GlyphCapture.h"
#include "GlyphName.h"

#include <filesystem>

namespace engine {

namespace {

/// Whether the folder a file was to go into is gone, so that no other file can go there.
bool FolderGone(const std::string& path, std::error_code error)
{
    if (error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
        return false;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    return !std::filesystem::is_directory(folder.empty() ? std::filesystem::path(".") : folder, ignored);
}

/// Whether the face selected into `dc` lacks a glyph for `character`.
bool FaceLacks(HDC dc, std::string_view character)
{
    WORD index[2] = {0, 0};
    return GetGlyphIndicesA(dc, character.data(), static_cast<int>(character.size()), index, GGI_MARK_NONEXISTING_GLYPHS)
        == GDI_ERROR
        || index[0] == 0xFFFF;
}

/// How far the pen moves over `character` in the font selected into `dc`.
int Advance(HDC dc, std::string_view character)
{
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, character.data(), static_cast<int>(character.size()), &size);
    return size.cx;
}

} // namespace

BitmapFiles::BitmapFiles(std::string folderText, std::string listFileName, bool dryRun)
    : folderText_(std::move(folderText)), listFileName_(std::move(listFileName)), dryRun_(dryRun)
{
}

OutputResult BitmapFiles::Take(const DrawnGlyph& glyph)
{
    // The bytes first, then the name, then the file, so that a shortage of memory
    // touches no file.
    std::optional<std::vector<std::uint8_t>> bytes;
    if (!dryRun_) {
        bytes = BuildBitmapFile(glyph.pixels, glyph.crop, glyph.backColor);
        if (!bytes)
            return {GlyphOutcome::OutOfMemory, {}, std::make_error_code(std::errc::not_enough_memory)};
    }
    std::optional<std::string> path = GlyphFilePath(folderText_, listFileName_, glyph.character);
    if (!path)
        return {GlyphOutcome::NoName, {}, {}};
    if (dryRun_)
        return {GlyphOutcome::Written, std::move(*path), {}};
    const std::error_code error = WriteWholeFile(*path, *bytes);
    if (!error)
        return {GlyphOutcome::Written, std::move(*path), {}};
    const GlyphOutcome outcome = FolderGone(*path, error) ? GlyphOutcome::FolderMissing : GlyphOutcome::Failed;
    return {outcome, std::move(*path), error};
}

GlyphReport ExportGlyph(TCanvas& canvas, HDC dc, bool vertical, std::string_view character, const GlyphPlacement& placement,
                        GlyphOutput& output, const ExportSettings& settings)
{
    canvas.Brush().SetColor(placement.backColor);
    canvas.FillRect(placement.area);
    const COLORREF back = ColorToRGB(placement.backColor);
    const CaptureArea area{placement.drawX, placement.drawY, placement.area.right, back};
    GlyphReport report;
    const std::optional<GlyphCapture> capture = CaptureGlyph(dc, vertical, character, area);
    if (!capture)
        return report;
    report.metrics = capture->metrics;
    report.crop = capture->crop;
    if (!capture->crop) {
        report.outcome = GlyphOutcome::NoInk;
        return report;
    }
    if (settings.findMissing)
        report.missing = FaceLacks(dc, character);
    if (settings.measureAdvance)
        report.advance = Advance(dc, character);
    if (report.missing && settings.skipMissing) {
        report.outcome = GlyphOutcome::Lacking;
        return report;
    }
    OutputResult taken = output.Take(DrawnGlyph{character, capture->metrics, *capture->crop, capture->pixels, back});
    report.outcome = taken.outcome;
    report.path = std::move(taken.path);
    report.error = taken.error;
    return report;
}

} // namespace engine
