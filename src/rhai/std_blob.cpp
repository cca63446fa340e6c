// Blobs (byte arrays): construction, bytes as integers 0–255, and numbers and text read from or written
// into a part of the bytes.
#include "rhai/std_packages.h"
#include "rhai/std_sequence.h"

#include <cstring>

namespace rhai {

namespace {

using namespace stdlib;

// Keeps the low 8 bits, so out-of-range integers wrap instead of failing: 256 gives 0, 300 gives
// 44 and -1 gives 255.
uint8_t byte_of(const Value& v) { return static_cast<uint8_t>(v.as_int() & 0xFF); }

// Growing an empty blob through pad_to lets construction and the script function `pad` follow the
// same path for lengths.
Value make_blob(NativeCall& c, int64_t n, uint8_t fill) {
    Value b = Value::from_blob({});
    pad_to<Blob>(c, b, n, fill);
    return b;
}

// Reads up to 8 bytes of [start, start + len) into the first bytes of an 8-byte buffer.
template <class T>
T read_number(const Value& blob, int64_t start, int64_t len, bool little_endian) {
    const Blob& b = blob.as_blob();
    Span s = offset_len(b.size(), start, len);
    // Zero-filled, so bytes missing from a short part read as 0. A single byte FF read as little
    // endian gives 255, not -1.
    uint8_t buf[8] = {};
    size_t n = std::min<size_t>(s.len, 8);
    std::memcpy(buf, b.data() + s.start, n);
    // All 8 bytes are reversed, padding included, so a short big-endian part supplies the highest
    // bytes. On a little-endian host, the bytes 01 02 read as 513 with little_endian set and as
    // 0x0102000000000000 without it.
    if (!little_endian) std::reverse(buf, buf + 8);
    T value;
    // Copying the bytes avoids reading the buffer through a pointer of another type; T has to be 8
    // bytes wide, as int64_t and double are here.
    std::memcpy(&value, buf, 8);
    return value;
}

// Writes the first bytes of the number's 8-byte form (little or big endian) into [start, start + len).
template <class T>
void write_number(Value& blob, int64_t start, int64_t len, T value, bool little_endian) {
    Span s = offset_len(blob.as_blob().size(), start, len);
    uint8_t buf[8];
    std::memcpy(buf, &value, 8);
    // The reversal puts the highest byte first, and the copy below starts from there. Writing 258
    // into a 2-byte part stores 02 01 as little endian but 00 00 as big endian, matching how
    // read_number treats short parts.
    if (!little_endian) std::reverse(buf, buf + 8);
    // A part longer than 8 bytes keeps its remaining bytes unchanged.
    size_t n = std::min<size_t>(s.len, 8);
    // With nothing to write, blob_mut is not even called.
    if (n) std::memcpy(blob.blob_mut().data() + s.start, buf, n);
}

// The ASCII form leaves out every byte from 0x80 up, so a multi-byte UTF-8 character disappears as
// a whole: "aéb" is written as "ab".
void write_text(Value& blob, int64_t start, int64_t len, std::string_view text, bool ascii_only) {
    std::string bytes;
    for (char ch : text)
        if (!ascii_only || static_cast<unsigned char>(ch) < 0x80) bytes += ch;
    Span s = offset_len(blob.as_blob().size(), start, len);
    // The text is cut by bytes, not characters, so a short part can end inside a multi-byte
    // character. If the text is shorter than the part, the rest of the part keeps its old bytes.
    size_t n = std::min(s.len, bytes.size());
    if (n) std::memcpy(blob.blob_mut().data() + s.start, bytes.data(), n);
}

// A (start, len) and a (range) form of one reader or writer; `extra` parameters follow the part.
template <class Fn>
void def_blob_part(Engine& e, const char* name, std::initializer_list<P> extra, bool mutates, Fn fn) {
    // Each name gets three signatures: start with length, exclusive range and inclusive range,
    // every one followed by the extra parameters.
    std::vector<P> with_len{P::Blob, P::Int, P::Int};
    with_len.insert(with_len.end(), extra);
    // The extra arguments start after the blob, start and length, hence index 3; in the range form
    // below they start at 2. `fn` is captured by value because the handlers run long after this
    // function has returned.
    e.register_fn(name, with_len, [fn](NativeCall&, Args a) { return fn(a[0], a[1].as_int(), a[2].as_int(), a.subspan(3)); },
                  FnOptions{mutates});
    for (P r : {P::Range, P::RangeInclusive}) {
        std::vector<P> with_range{P::Blob, r};
        with_range.insert(with_range.end(), extra);
        e.register_fn(name, with_range, [fn](NativeCall&, Args a) {
            // Turns the range into start and length, so `fn` needs to know only one form.
            auto [start, len] = range_start_len(a[1]);
            return fn(a[0], start, len, a.subspan(2));
        }, FnOptions{mutates});
    }
}

void install_construction(Engine& e) {
    def(e, "blob", {}, [](NativeCall&, Args) { return Value::from_blob({}); });
    def(e, "blob", {P::Int}, [](NativeCall& c, Args a) { return make_blob(c, a[0].as_int(), 0); });
    def(e, "blob", {P::Int, P::Int}, [](NativeCall& c, Args a) { return make_blob(c, a[0].as_int(), byte_of(a[1])); });
    def(e, "to_array", {P::Blob}, [](NativeCall&, Args a) {
        Array out;
        for (uint8_t b : a[0].as_blob()) out.push_back(Value::from_int(b));
        return Value::from_array(std::move(out));
    });
    def(e, "as_string", {P::Blob}, [](NativeCall&, Args a) {
        const Blob& b = a[0].as_blob();
        return Value::from_string(std::string(b.begin(), b.end()));
    });
    def(e, "contains", {P::Blob, P::Int}, [](NativeCall&, Args a) {
        const Blob& b = a[0].as_blob();
        int64_t v = a[1].as_int();
        // Unlike the writers, this does not wrap: 256 is not found in a blob holding 0. The bounds
        // test spares a scan that could not match.
        return Value::from_bool(v >= 0 && v <= 255 && std::find(b.begin(), b.end(), v) != b.end());
    });
}

void install_bytes(Engine& e) {
    def(e, "get", {P::Blob, P::Int}, [](NativeCall&, Args a) {
        size_t i;
        // `i` is read only if exact_position answers true; a position outside the blob gives 0.
        return Value::from_int(exact_position(a[0].as_blob().size(), a[1].as_int(), i) ? a[0].as_blob()[i] : 0);
    });
    def_mut(e, "set", {P::Blob, P::Int, P::Int}, [](NativeCall&, Args a) {
        size_t i;
        // A position outside the blob changes nothing and raises no error here.
        if (exact_position(a[0].as_blob().size(), a[1].as_int(), i)) a[0].blob_mut()[i] = byte_of(a[2]);
        return Value();
    });
    def_mut(e, "push", {P::Blob, P::Int}, [](NativeCall& c, Args a) {
        a[0].blob_mut().push_back(byte_of(a[1]));
        // The size is checked after the byte has been added, so the check sees the grown blob.
        c.check_size(a[0]);
        return Value();
    });
    def_mut(e, "append", {P::Blob, P::Int}, [](NativeCall& c, Args a) {
        a[0].blob_mut().push_back(byte_of(a[1]));
        c.check_size(a[0]);
        return Value();
    });
    for (P what : {P::Blob, P::String, P::Char}) {
        def_mut(e, "append", {P::Blob, what}, [](NativeCall& c, Args a) {
            // The source bytes are copied out before a[0] is touched, so the insert below never
            // reads from storage that it may be reallocating.
            std::string text = a[1].is_blob() ? std::string(a[1].as_blob().begin(), a[1].as_blob().end()) : to_display(a[1]);
            Blob& b = a[0].blob_mut();
            b.insert(b.end(), text.begin(), text.end());
            c.check_size(a[0]);
            return Value();
        });
    }
    def_mut(e, "insert", {P::Blob, P::Int, P::Int}, [](NativeCall& c, Args a) {
        Blob& b = a[0].blob_mut();
        size_t i;
        // When item_position finds no place for the index, the byte is added at the end instead of
        // being dropped.
        if (item_position(b.size(), a[1].as_int(), i)) b.insert(b.begin() + static_cast<ptrdiff_t>(i), byte_of(a[2]));
        else b.push_back(byte_of(a[2]));
        c.check_size(a[0]);
        return Value();
    });
    def_mut(e, "pad", {P::Blob, P::Int, P::Int}, [](NativeCall& c, Args a) {
        pad_to<Blob>(c, a[0], a[1].as_int(), byte_of(a[2]));
        return Value();
    });
    def_mut(e, "pop", {P::Blob}, [](NativeCall&, Args a) {
        // An empty blob gives 0, which a script cannot tell from a stored 0 without checking the
        // length first.
        if (a[0].as_blob().empty()) return Value::from_int(0);
        uint8_t last = a[0].as_blob().back();
        a[0].blob_mut().pop_back();
        return Value::from_int(last);
    });
    def_mut(e, "shift", {P::Blob}, [](NativeCall&, Args a) {
        if (a[0].as_blob().empty()) return Value::from_int(0);
        // The byte is saved before the erase, which moves all the remaining bytes down by one.
        uint8_t first = a[0].as_blob().front();
        a[0].blob_mut().erase(a[0].blob_mut().begin());
        return Value::from_int(first);
    });
    def_mut(e, "remove", {P::Blob, P::Int}, [](NativeCall&, Args a) {
        size_t i;
        // No such position: the blob stays as it is and the answer is 0.
        if (!exact_position(a[0].as_blob().size(), a[1].as_int(), i)) return Value::from_int(0);
        uint8_t b = a[0].as_blob()[i];
        a[0].blob_mut().erase(a[0].blob_mut().begin() + static_cast<ptrdiff_t>(i));
        return Value::from_int(b);
    });
}

void install_numbers(Engine& e) {
    // Each pass captures its own `le` by value, so the two byte orders share the same code under
    // different names.
    for (bool le : {true, false}) {
        def_blob_part(e, le ? "parse_le_int" : "parse_be_int", {}, false, [le](Value& b, int64_t s, int64_t n, Args) {
            return Value::from_int(read_number<int64_t>(b, s, n, le));
        });
        def_blob_part(e, le ? "parse_le_float" : "parse_be_float", {}, false, [le](Value& b, int64_t s, int64_t n, Args) {
            return Value::from_float(read_number<double>(b, s, n, le));
        });
        def_blob_part(e, le ? "write_le" : "write_be", {P::Int}, true, [le](Value& b, int64_t s, int64_t n, Args v) {
            write_number<int64_t>(b, s, n, v[0].as_int(), le);
            return Value();
        });
        // Has the same name as the integer writer above; the type of the last parameter tells the
        // two apart.
        def_blob_part(e, le ? "write_le" : "write_be", {P::Float}, true, [le](Value& b, int64_t s, int64_t n, Args v) {
            write_number<double>(b, s, n, v[0].as_float(), le);
            return Value();
        });
    }
    for (bool ascii : {false, true}) {
        def_blob_part(e, ascii ? "write_ascii" : "write_utf8", {P::String}, true,
                      [ascii](Value& b, int64_t s, int64_t n, Args v) {
                          write_text(b, s, n, v[0].as_string(), ascii);
                          return Value();
                      });
    }
}

}  // namespace

void install_blob_package(Engine& e) {
    install_construction(e);
    install_bytes(e);
    install_numbers(e);
    install_sequence_parts<Blob>(e, P::Blob);
}

}  // namespace rhai
