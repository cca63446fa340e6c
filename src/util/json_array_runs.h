#pragma once
// A long JSON array read as runs of its elements, one run at a time, so that
// a receiver can parse one run while the next ones are still on their way.
#include <cstddef>
#include <optional>
#include <string_view>

namespace sorvane {

// Each run is the text of one or more whole elements with the commas between
// them and no brackets, so "[" + run + "]" is a JSON text, and the arrays of
// all runs one after another hold the array's elements in order. Every run but
// the last ends at the first element boundary after at least `run_bytes`
// bytes. Strings are skipped with their escapes, so brackets, commas and
// quotes inside them never cut. The text must outlive the reader.
class JsonArrayRuns {
public:
    struct Run {
        std::string_view text;
        bool last;
    };

    JsonArrayRuns(std::string_view json, std::size_t run_bytes);

    // Whether the text's top level is an array (leading white space allowed).
    bool is_array() const { return is_array_; }

    // The next run; none when there is none left, the top level is not an
    // array, or the text is not well-formed from here on (a string or the
    // array not closed, anything but white space after the array).
    std::optional<Run> next();

private:
    std::string_view json_;
    std::size_t run_bytes_;
    std::size_t pos_ = 0;  // where the next run begins
    bool is_array_ = false;
    bool finished_ = false;
};

}  // namespace sorvane
