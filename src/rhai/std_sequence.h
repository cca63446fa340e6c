/*
 * Cuts, copies and replaces parts of a sequence through templates that work on either an Array or
 * a Blob. A part function gets a start and a length from the script, has offset_len turn them into
 * a Span against the current size, and then works on iterators. Removal goes through take_part,
 * which drain, retain and chop share. install_sequence_parts registers the functions for one
 * element container, and def_part_forms gives a part function both its (start, len) and its range
 * form. Positions must be worked out before the container changes, since each erase shifts what
 * follows.
 */
#pragma once
// The functions arrays and blobs share: parts by position or range, and cutting them in place.
#include "rhai/std_support.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace rhai::stdlib {

// Picks the accessor at compile time. Any C other than Array is treated as a blob.
template <class C>
const C& items(const Value& v) {
    if constexpr (std::is_same_v<C, Array>) return v.as_array();
    else return v.as_blob();
}
template <class C>
C& items_mut(Value& v) {
    if constexpr (std::is_same_v<C, Array>) return v.array_mut();
    else return v.blob_mut();
}
inline Value make_sequence(Array a) { return Value::from_array(std::move(a)); }
inline Value make_sequence(Blob b) { return Value::from_blob(std::move(b)); }

// Passed as a length to mean "up to the end"; offset_len has to cut it to the items that are
// there.
constexpr int64_t kToEnd = std::numeric_limits<int64_t>::max();

// Moves the items out, then erases the moved-from slots. The span must lie inside a. With [1, 2,
// 3, 4] and a span of start 1 and length 2, it answers [2, 3] and leaves [1, 4].
template <class C>
C take_part(C& a, Span s) {
    auto first = a.begin() + static_cast<ptrdiff_t>(s.start), last = first + static_cast<ptrdiff_t>(s.len);
    C out(std::make_move_iterator(first), std::make_move_iterator(last));
    a.erase(first, last);
    return out;
}

// drain(start, len): removes that part and answers it.
template <class C>
Value drain_part(Value& v, int64_t start, int64_t len) {
    Span s = offset_len(items<C>(v).size(), start, len);
    // Nothing to remove, so the sequence is not opened for writing.
    if (s.len == 0) return make_sequence(C{});
    return make_sequence(take_part(items_mut<C>(v), s));
}

// retain(start, len): keeps only that part and answers the rest.
template <class C>
Value retain_part(Value& v, int64_t start, int64_t len) {
    Span s = offset_len(items<C>(v).size(), start, len);
    C& a = items_mut<C>(v);
    // The tail has to go first: removing the front would shift the items and make s.start + s.len
    // point too far. For [1, 2, 3, 4, 5] and retain(1, 2), the tail is [4, 5] and the front [1],
    // which leaves [2, 3] and answers [1, 4, 5].
    C tail = take_part(a, {s.start + s.len, a.size() - s.start - s.len});
    C removed = take_part(a, {0, s.start});
    removed.insert(removed.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
    return make_sequence(std::move(removed));
}

// Copies the items, so the source keeps them, unlike with drain_part.
template <class C>
Value extract_part(Value& v, int64_t start, int64_t len) {
    Span s = offset_len(items<C>(v).size(), start, len);
    auto first = items<C>(v).begin() + static_cast<ptrdiff_t>(s.start);
    return make_sequence(C(first, first + static_cast<ptrdiff_t>(s.len)));
}

template <class C>
void splice_part(Value& v, int64_t start, int64_t len, const Value& with) {
    Span s = offset_len(items<C>(v).size(), start, len);
    // Copied before the target is opened and erased, so that splicing a sequence into itself still
    // inserts its old content.
    C replacement = items<C>(with);
    C& a = items_mut<C>(v);
    // The iterator from erase marks the gap, which is where the replacement goes: [1, 2, 3, 4]
    // with start 1, length 2 and [9] becomes [1, 9, 4]. A length of 0 inserts without removing.
    auto at = a.erase(a.begin() + static_cast<ptrdiff_t>(s.start), a.begin() + static_cast<ptrdiff_t>(s.start + s.len));
    a.insert(at, replacement.begin(), replacement.end());
}

// (start, len) and (range) forms of one part function.
template <class Fn>
void def_part_forms(Engine& e, const char* name, P type, bool mutates, Fn part) {
    e.register_fn(name, {type, P::Int, P::Int},
                  [part](NativeCall&, Args a) { return part(a[0], a[1].as_int(), a[2].as_int()); }, FnOptions{mutates});
    def_ranges(e, name, {type, P::Range}, [part](NativeCall&, Args a) {
        auto [start, len] = range_start_len(a[1]);
        return part(a[0], start, len);
    }, mutates);
}

// extract, splice, split, drain, retain, truncate, chop, reverse, clear and is_empty for arrays or blobs.
template <class C>
void install_sequence_parts(Engine& e, P type) {
    def_prop(e, "is_empty", type, [](NativeCall&, Args a) { return Value::from_bool(items<C>(a[0]).empty()); });
    e.register_fn("extract", {type, P::Int}, [](NativeCall&, Args a) { return extract_part<C>(a[0], a[1].as_int(), kToEnd); });
    def_part_forms(e, "extract", type, false, extract_part<C>);
    e.register_fn("splice", {type, P::Int, P::Int, type}, [](NativeCall& c, Args a) {
        splice_part<C>(a[0], a[1].as_int(), a[2].as_int(), a[3]);
        c.check_size(a[0]);
        return Value();
    }, FnOptions{true});
    def_ranges(e, "splice", {type, P::Range, type}, [](NativeCall& c, Args a) {
        auto [start, len] = range_start_len(a[1]);
        splice_part<C>(a[0], start, len, a[2]);
        c.check_size(a[0]);
        return Value();
    }, true);
    // A drain that runs to the end: the target keeps what lies before the position and the rest is
    // answered.
    e.register_fn("split", {type, P::Int}, [](NativeCall&, Args a) { return drain_part<C>(a[0], a[1].as_int(), kToEnd); },
                  FnOptions{true});
    def_part_forms(e, "drain", type, true, drain_part<C>);
    def_part_forms(e, "retain", type, true, retain_part<C>);
    e.register_fn("truncate", {type, P::Int}, [](NativeCall&, Args a) {
        int64_t n = a[1].as_int();
        // Zero or less empties the sequence, and an n at or above the size changes nothing, so
        // resize is only used to shrink.
        if (n <= 0) a[0] = make_sequence(C{});
        else if (static_cast<uint64_t>(n) < items<C>(a[0]).size()) items_mut<C>(a[0]).resize(static_cast<size_t>(n));
        return Value();
    }, FnOptions{true});
    // Keeps the last n items by removing size - n from the front: chop(2) on [1, 2, 3, 4, 5] takes
    // out three and leaves [4, 5].
    e.register_fn("chop", {type, P::Int}, [](NativeCall&, Args a) {
        int64_t n = a[1].as_int();
        size_t size = items<C>(a[0]).size();
        if (n <= 0) a[0] = make_sequence(C{});
        else if (static_cast<uint64_t>(n) < size) take_part(items_mut<C>(a[0]), {0, size - static_cast<size_t>(n)});
        return Value();
    }, FnOptions{true});
    e.register_fn("reverse", {type}, [](NativeCall&, Args a) {
        C& s = items_mut<C>(a[0]);
        std::reverse(s.begin(), s.end());
        return Value();
    }, FnOptions{true});
    e.register_fn("clear", {type}, [](NativeCall&, Args a) {
        a[0] = make_sequence(C{});
        return Value();
    }, FnOptions{true});
}

// pad(n, item): grows the sequence to n items (never shrinks it), within the array size limit.
template <class C, class Item>
void pad_to(NativeCall& c, Value& target, int64_t n, const Item& item) {
    if (n <= 0 || static_cast<uint64_t>(n) <= items<C>(target).size()) return;
    size_t limit = c.engine().limits().max_array_size;
    // Checked before resize, so that a huge n fails without first allocating the memory. A limit
    // of 0 turns this check off.
    if (limit && static_cast<uint64_t>(n) > limit) throw Error(ErrorKind::DataTooLarge, "Size of array/BLOB too large");
    items_mut<C>(target).resize(static_cast<size_t>(n), item);
    c.check_size(target);
}

}  // namespace rhai::stdlib
