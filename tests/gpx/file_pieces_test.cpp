// A file read in pieces: each piece is whole characters of UTF-8, the pieces
// add up to the file, and an invalid byte is named by its place in the file.
#include "gpx/gpx_file.h"
#include "gpx/gpx_parser.h"
#include "util/unicode_text.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <fstream>

namespace sorvane::gpx {
namespace {

// The pieces of the file at `path`, each at least `at_least` bytes asked for.
std::vector<std::string> pieces_of(const std::filesystem::path& path, std::size_t at_least) {
    GpxFilePieces file(path);
    std::vector<std::string> pieces;
    for (std::string piece; file.append(piece, at_least); piece.clear()) pieces.push_back(piece);
    return pieces;
}

TEST(GpxFilePieces, PiecesAreWholeCharactersAndAddUpToTheFile) {
    sorvane::testing::TempDir folder;
    const std::filesystem::path path = folder / "chars.gpx";
    std::string text;
    for (int i = 0; i < 200; ++i) text += "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // 1 to 4 bytes each
    std::ofstream(path, std::ios::binary) << text;
    for (const std::size_t at_least : {1, 2, 3, 5, 4096}) {
        SCOPED_TRACE(at_least);
        std::string all;
        for (const std::string& piece : pieces_of(path, at_least)) {
            EXPECT_EQ(find_invalid_utf8(piece), std::string_view::npos);
            all += piece;
        }
        EXPECT_EQ(all, text);
    }
}

TEST(GpxFilePieces, AnInvalidByteIsNamedByItsPlaceInTheFile) {
    sorvane::testing::TempDir folder;
    const std::filesystem::path path = folder / "bad.gpx";
    const struct {
        std::string text;
        std::size_t invalid;
    } cases[] = {
        {std::string(3000, 'a') + "\xFC" + std::string(10, 'b'), 3000},
        {std::string(3000, 'a') + "\xE2\x82" + std::string(10, 'b'), 3000},  // a character cut short
        {"abc\xE2\x82", 3},                                                     // ... at the end of the file
    };
    for (const auto& c : cases) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        for (const std::size_t at_least : {1, 7, 1 << 20}) {
            SCOPED_TRACE(at_least);
            std::string error = "(no error)";
            try {
                pieces_of(path, at_least);
            } catch (const GpxReadError& e) {
                error = e.what();
            }
            EXPECT_EQ(error, "Datei '" + path.string() + "' konnte nicht gelesen werden: Die Datei ist nicht gültig "
                             "UTF-8-kodiert (Byte " + std::to_string(c.invalid) + ").");
        }
    }
}

}  // namespace
}  // namespace sorvane::gpx
