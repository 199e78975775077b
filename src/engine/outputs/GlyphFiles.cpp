/*
 * Turns each drawn glyph into a file in two steps: Prepare encodes the bytes through the
 * subclass's Encode and forms the name, holding the bytes aside unnamed, and Place names the file
 * through PlacePrepared with the folding record set by KeepApart. BitmapFiles and PngFiles differ
 * only in Encode, and both store a distance field as plain 8-bit greys.
 */
#include "GlyphFiles.h"

#include "BitmapFile.h"
#include "FileWriter.h"
#include "GlyphName.h"
#include "PngFile.h"

#include <new>

namespace engine {

GlyphFiles::GlyphFiles(std::string folderText, std::string listFileName, std::string extension, bool dryRun, GlyphNaming naming)
    : folderText_(std::move(folderText)), listFileName_(std::move(listFileName)), extension_(std::move(extension)), dryRun_(dryRun),
      naming_(naming)
{
}

std::vector<OutputResult> GlyphFiles::Take(const DrawnGlyph& glyph)
{
    return Place(Prepare(glyph));
}

std::vector<OutputResult> GlyphFiles::Place(std::vector<PreparedResult> prepared)
{
    return PlacePrepared(std::move(prepared), placed_.get());
}

std::vector<PreparedResult> GlyphFiles::Prepare(const DrawnGlyph& glyph) const
{
    // The bytes first, then the name, then the file, so that a shortage of memory
    // touches no file.
    std::vector<PreparedResult> prepared(1);
    OutputResult& result = prepared.front().result;
    std::optional<std::vector<std::uint8_t>> bytes;
    if (!dryRun_) {
        // A dry run never encodes, so it cannot run out of memory and reports each named glyph as
        // Written with its path only.
        bytes = Encode(glyph);
        if (!bytes) {
            result = {GlyphOutcome::OutOfMemory, {}, std::make_error_code(std::errc::not_enough_memory)};
            return prepared;
        }
    }
    std::optional<std::string> path = GlyphFilePath(folderText_, listFileName_, glyph.character, extension_, naming_);
    if (!path) {
        result = {GlyphOutcome::NoName, {}, {}};
        return prepared;
    }
    if (!dryRun_) {
        // Names by code point never fold together: only names after the character are
        // kept apart.
        PreparedResult& file = prepared.front();
        // Only with a folding record is the code-point path kept, empty when it cannot be formed,
        // in which case PlacePrepared leaves the file at its character name; the fingerprint feeds
        // a record that knows files by content.
        if (placed_ != nullptr && naming_ == GlyphNaming::Character) {
            file.byCodePoint
                = GlyphFilePath(folderText_, listFileName_, glyph.character, extension_, GlyphNaming::CodePoint).value_or(std::string());
            file.fingerprint = ContentFingerprint(*bytes);
        }
        // The last argument is false whenever a fallback name exists, which is how, per KeepApart,
        // a file already holding these bytes is written anew.
        file.file = PrepareWholeFile(*path, *bytes, file.byCodePoint.empty());
    }
    result = {GlyphOutcome::Written, std::move(*path), {}};
    return prepared;
}

BitmapFiles::BitmapFiles(std::string folderText, std::string listFileName, bool dryRun, PixelDepth depth, GlyphNaming naming)
    : GlyphFiles(std::move(folderText), std::move(listFileName), ".bmp", dryRun, naming), depth_(depth)
{
}

std::optional<std::vector<std::uint8_t>> BitmapFiles::Encode(const DrawnGlyph& glyph) const
{
    if (glyph.field != nullptr) {
        // The field's values as the greys of a surface, each its own palette index.
        const GlyphField& field = *glyph.field;
        std::vector<COLORREF> greys;
        try {
            // Reserving first makes the only allocation fail here as nullopt; the push_back calls
            // below stay within capacity.
            greys.reserve(field.values.size());
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        }
        for (const std::uint8_t v : field.values)
            greys.push_back(RGB(v, v, v));
        const int width = field.box.width;
        // The row stride is the width and the crop spans the whole field; depth 8 keeps each grey
        // as its own palette index, with the caller's threshold carried over.
        return BuildBitmapFile(PixelView{greys.data(), width, field.box.height, width}, GlyphCrop{0, 0, width, field.box.height},
                               RGB(0, 0, 0), PixelDepth{8, depth_.threshold});
    }
    return BuildBitmapFile(glyph.pixels, glyph.crop, glyph.backColor, depth_);
}

PngFiles::PngFiles(std::string folderText, std::string listFileName, bool dryRun, PixelDepth depth, GlyphNaming naming)
    : GlyphFiles(std::move(folderText), std::move(listFileName), ".png", dryRun, naming), depth_(depth)
{
}

std::optional<std::vector<std::uint8_t>> PngFiles::Encode(const DrawnGlyph& glyph) const
{
    if (glyph.field != nullptr) {
        const GlyphField& field = *glyph.field;
        // Rows lie field.box.width bytes apart, one grey byte per pixel, so values holds width ×
        // height bytes.
        return EncodePng(PngImage{field.box.width, field.box.height, PngColour::Grey8, field.values.data(),
                                  static_cast<std::size_t>(field.box.width)});
    }
    return BuildPngFile(glyph.pixels, glyph.crop, glyph.backColor, depth_);
}

} // namespace engine
