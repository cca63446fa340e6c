#pragma once
// Object maps: entries in the byte order of their UTF-8 keys.
//
// A map keeps its keys in one sorted key table and its values in one block in the same order. The key table is
// reference-counted and shared: all maps built from one MapKeys (every cache map of a list), and the copies
// made for copy-on-write, hold the same table, so a map of n entries costs its n values (16 bytes each) and
// two heap blocks, and finding a key searches a table that stays in the cache across maps. A map takes a key
// table of its own the first time a key is added or removed while another map holds the table.
//
// Adding or removing a key in the middle moves the entries behind it. A map of more than kFlatMax entries
// that changes anywhere but at its end becomes a tree (std::map), so a map built or emptied one key at a time
// in any order stays n log n. Values move when the map adds or removes a key: a reference into a map is good
// until its next insertion or erase, not beyond.
//
// Reference counts are not atomic: a map, its key table and its values belong to one thread at a time.
//
// Included by value.h once Value is complete; include "rhai/value.h".
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace rhai {

struct MapKeyTable {
    uint32_t refs = 1;
    std::vector<std::string> names;  // sorted by bytes, no duplicates
};

// A key table to build maps that all have the same keys (given in byte order, without duplicates).
class MapKeys {
public:
    MapKeys() = default;
    explicit MapKeys(std::vector<std::string> sorted_names);
    MapKeys(const MapKeys& o) noexcept : table_(o.table_) {
        if (table_) ++table_->refs;
    }
    MapKeys& operator=(const MapKeys& o) noexcept {
        MapKeys copy(o);
        std::swap(table_, copy.table_);
        return *this;
    }
    ~MapKeys();

    bool empty() const { return !table_ || table_->names.empty(); }
    size_t size() const { return table_ ? table_->names.size() : 0; }
    const std::string& operator[](size_t i) const { return table_->names[i]; }

private:
    friend class Map;
    MapKeyTable* table_ = nullptr;
};

class Map {
    using Tree = std::map<std::string, Value, std::less<>>;

public:
    // Above this many entries, a change anywhere but at the end turns the map into a tree.
    static constexpr size_t kFlatMax = 128;

    using key_type = std::string;
    using mapped_type = Value;
    using size_type = size_t;
    struct Entry {
        const std::string& first;
        Value& second;
    };
    struct ConstEntry {
        const std::string& first;
        const Value& second;
    };

    template <bool Const>
    class Iter {
        using V = std::conditional_t<Const, const Value, Value>;
        using TreeIt = std::conditional_t<Const, Tree::const_iterator, Tree::iterator>;

    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, ConstEntry, Entry>;
        using value_type = reference;
        struct Arrow {
            reference entry;
            const reference* operator->() const { return &entry; }
        };
        using pointer = Arrow;

        Iter() = default;
        reference operator*() const { return tree_ ? reference{t_->first, t_->second} : reference{*key_, *value_}; }
        Arrow operator->() const { return Arrow{**this}; }
        Iter& operator++() {
            if (tree_) ++t_;
            else ++key_, ++value_;
            return *this;
        }
        Iter operator++(int) {
            Iter old = *this;
            ++*this;
            return old;
        }
        Iter& operator--() {
            if (tree_) --t_;
            else --key_, --value_;
            return *this;
        }
        bool operator==(const Iter& o) const { return tree_ ? t_ == o.t_ : value_ == o.value_; }
        bool operator!=(const Iter& o) const { return !(*this == o); }
        operator Iter<true>() const {
            Iter<true> c;
            c.key_ = key_, c.value_ = value_, c.t_ = t_, c.tree_ = tree_;
            return c;
        }

    private:
        friend class Map;
        template <bool>
        friend class Iter;
        Iter(const std::string* k, V* v) : key_(k), value_(v) {}
        explicit Iter(TreeIt t) : t_(t), tree_(true) {}
        const std::string* key_ = nullptr;
        V* value_ = nullptr;
        TreeIt t_{};
        bool tree_ = false;
    };
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    Map() noexcept = default;
    // A map holding every key of `keys` (sharing the table) with () values; fill them with value_at().
    explicit Map(const MapKeys& keys);
    Map(std::initializer_list<std::pair<std::string_view, Value>> entries) {
        for (const auto& [key, value] : entries) emplace(key, value);
    }
    Map(const Map& o);
    Map(Map&& o) noexcept { steal(o); }
    Map& operator=(const Map& o) {
        if (this != &o) {
            Map copy(o);
            *this = std::move(copy);
        }
        return *this;
    }
    Map& operator=(Map&& o) noexcept {
        if (this != &o) {
            release();
            steal(o);
        }
        return *this;
    }
    ~Map() { release(); }

    size_t size() const { return tree_ ? tree_->size() : size_; }
    bool empty() const { return size() == 0; }
    void clear() { release(); }
    // Room for `entries` entries before the value block or the key table grows (a map that stays small).
    void reserve(size_t entries);

    iterator begin() { return tree_ ? iterator(tree_->begin()) : iterator(key_data(), values_); }
    iterator end() { return tree_ ? iterator(tree_->end()) : iterator(key_data() + size_, values_ + size_); }
    const_iterator begin() const {
        return tree_ ? const_iterator(std::as_const(*tree_).begin()) : const_iterator(key_data(), values_);
    }
    const_iterator end() const {
        return tree_ ? const_iterator(std::as_const(*tree_).end())
                     : const_iterator(key_data() + size_, values_ + size_);
    }

    iterator find(std::string_view key) {
        if (tree_) return iterator(tree_->find(key));
        const size_t i = lower_bound(key);
        return i < size_ && key_data()[i] == key ? iterator(key_data() + i, values_ + i) : end();
    }
    const_iterator find(std::string_view key) const { return const_cast<Map*>(this)->find(key); }
    size_t count(std::string_view key) const { return find(key) != end() ? 1 : 0; }
    bool contains(std::string_view key) const { return count(key) != 0; }

    // The value of `key`, added as () first when the map lacks it.
    Value& operator[](std::string_view key) { return (*try_insert(key).first).second; }
    // Adds `key` with `value` unless the map has the key; the iterator shows the entry either way.
    std::pair<iterator, bool> emplace(std::string_view key, Value value);
    std::pair<iterator, bool> insert_or_assign(std::string_view key, Value value);
    size_t erase(std::string_view key);
    iterator erase(const_iterator pos);

    // The key table of this map, to build more maps with the same keys (empty for a tree).
    MapKeys key_table() const;
    // The value of the i-th key of a map built from MapKeys and not changed in its keys since.
    Value& value_at(size_t i) { return values_[i]; }
    const std::string& key_at(size_t i) const { return key_data()[i]; }

    // Asks for the cache lines of the values (a hint only: nothing is read).
    void prefetch_values() const {
        const auto* p = reinterpret_cast<const unsigned char*>(values_);
        const auto* last = reinterpret_cast<const unsigned char*>(values_ + size_);
        for (; p < last; p += 64) __builtin_prefetch(p);
    }

private:
    const std::string* key_data() const { return keys_ ? keys_->names.data() : nullptr; }
    size_t lower_bound(std::string_view key) const {
        const std::string* k = key_data();
        size_t lo = 0, n = size_;
        while (n > 0) {
            const size_t half = n / 2;
            if (std::string_view(k[lo + half]) < key) {
                lo += half + 1;
                n -= half + 1;
            } else {
                n = half;
            }
        }
        return lo;
    }
    // The entry of `key` (added with () when new) and whether it was added.
    std::pair<iterator, bool> try_insert(std::string_view key);
    iterator insert_at(size_t pos, std::string_view key);
    iterator erase_at(size_t pos);  // the iterator to the entry after it
    MapKeyTable& own_keys();
    void grow_values(size_t capacity);
    void to_tree();
    void release() noexcept;
    void steal(Map& o) noexcept {
        keys_ = o.keys_, values_ = o.values_, size_ = o.size_, capacity_ = o.capacity_, tree_ = o.tree_;
        o.keys_ = nullptr, o.values_ = nullptr, o.size_ = 0, o.capacity_ = 0, o.tree_ = nullptr;
    }

    MapKeyTable* keys_ = nullptr;  // flat form: the sorted keys, shared with other maps or own
    Value* values_ = nullptr;      // flat form: the values in key order, room for capacity_
    uint32_t size_ = 0, capacity_ = 0;
    Tree* tree_ = nullptr;         // the tree form, when set (keys_ and values_ are then empty)
};

}  // namespace rhai
