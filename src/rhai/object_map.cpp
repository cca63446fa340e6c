#include "rhai/value.h"

#include <algorithm>
#include <cassert>
#include <new>

namespace rhai {

MapKeys::MapKeys(std::vector<std::string> sorted_names) : table_(new MapKeyTable{1, std::move(sorted_names)}) {
    assert(std::adjacent_find(table_->names.begin(), table_->names.end(), std::greater_equal<>()) ==
           table_->names.end());
}

MapKeys::~MapKeys() {
    if (table_ && --table_->refs == 0) delete table_;
}

Map::Map(const MapKeys& keys) {
    if (keys.empty()) return;
    grow_values(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) new (values_ + i) Value();
    keys_ = keys.table_;
    ++keys_->refs;
    size_ = static_cast<uint32_t>(keys.size());
}

MapKeys Map::key_table() const {
    MapKeys keys;
    if (keys_ && !tree_) {
        keys.table_ = keys_;
        ++keys_->refs;
    }
    return keys;
}

Map::Map(const Map& o) {
    if (o.tree_) {
        tree_ = new Tree(*o.tree_);
        return;
    }
    if (o.size_ == 0) return;
    grow_values(o.size_);
    for (size_t i = 0; i < o.size_; ++i) new (values_ + i) Value(o.values_[i]);
    keys_ = o.keys_;
    ++keys_->refs;
    size_ = o.size_;
}

void Map::release() noexcept {
    if (tree_) {
        delete tree_;
        tree_ = nullptr;
    }
    for (size_t i = 0; i < size_; ++i) values_[i].~Value();
    ::operator delete(static_cast<void*>(values_));
    if (keys_ && --keys_->refs == 0) delete keys_;
    keys_ = nullptr, values_ = nullptr, size_ = 0, capacity_ = 0;
}

void Map::grow_values(size_t capacity) {
    auto* block = static_cast<Value*>(::operator new(capacity * sizeof(Value)));
    for (size_t i = 0; i < size_; ++i) {
        new (block + i) Value(std::move(values_[i]));
        values_[i].~Value();
    }
    ::operator delete(static_cast<void*>(values_));
    values_ = block;
    capacity_ = static_cast<uint32_t>(capacity);
}

void Map::reserve(size_t entries) {
    if (tree_ || entries <= capacity_) return;
    grow_values(entries);
    own_keys().names.reserve(entries);
}

MapKeyTable& Map::own_keys() {
    if (!keys_) {
        keys_ = new MapKeyTable;
    } else if (keys_->refs > 1) {
        auto* own = new MapKeyTable;
        own->names.reserve(std::max<size_t>(size_ + 1, capacity_));
        own->names = keys_->names;
        --keys_->refs;
        keys_ = own;
    }
    return *keys_;
}

std::pair<Map::iterator, bool> Map::try_insert(std::string_view key) {
    if (tree_) {
        auto [it, added] = tree_->try_emplace(std::string(key));
        return {iterator(it), added};
    }
    // Building in byte order adds at the end: no search needed.
    if (size_ == 0 || std::string_view(key_data()[size_ - 1]) < key) return {insert_at(size_, key), true};
    const size_t i = lower_bound(key);
    if (i < size_ && key_data()[i] == key) return {iterator(key_data() + i, values_ + i), false};
    return {insert_at(i, key), true};
}

Map::iterator Map::insert_at(size_t pos, std::string_view key) {
    if (size_ >= kFlatMax && pos != size_) {
        to_tree();
        return iterator(tree_->try_emplace(std::string(key)).first);
    }
    MapKeyTable& keys = own_keys();
    keys.names.emplace(keys.names.begin() + static_cast<std::ptrdiff_t>(pos), key);
    if (size_ == capacity_) grow_values(std::max<size_t>(4, size_ * 2));
    new (values_ + size_) Value();
    for (size_t i = size_; i > pos; --i) values_[i] = std::move(values_[i - 1]);
    ++size_;
    return iterator(key_data() + pos, values_ + pos);
}

Map::iterator Map::erase_at(size_t pos) {
    if (size_ > kFlatMax && pos + 1 != size_) {
        const std::string key = key_data()[pos];
        to_tree();
        return iterator(tree_->erase(tree_->find(key)));
    }
    MapKeyTable& keys = own_keys();
    keys.names.erase(keys.names.begin() + static_cast<std::ptrdiff_t>(pos));
    for (size_t i = pos; i + 1 < size_; ++i) values_[i] = std::move(values_[i + 1]);
    values_[--size_].~Value();
    return iterator(key_data() + pos, values_ + pos);
}

void Map::to_tree() {
    auto* tree = new Tree;
    for (size_t i = 0; i < size_; ++i) tree->emplace_hint(tree->end(), key_data()[i], std::move(values_[i]));
    release();
    tree_ = tree;
}

std::pair<Map::iterator, bool> Map::emplace(std::string_view key, Value value) {
    auto found = try_insert(key);
    if (found.second) (*found.first).second = std::move(value);
    return found;
}

std::pair<Map::iterator, bool> Map::insert_or_assign(std::string_view key, Value value) {
    auto found = try_insert(key);
    (*found.first).second = std::move(value);
    return found;
}

size_t Map::erase(std::string_view key) {
    if (tree_) return tree_->erase(std::string(key));
    const size_t i = lower_bound(key);
    if (i == size_ || key_data()[i] != key) return 0;
    erase_at(i);
    return 1;
}

Map::iterator Map::erase(const_iterator pos) {
    if (tree_) return iterator(tree_->erase(pos.t_));
    return erase_at(static_cast<size_t>(pos.value_ - values_));
}

}  // namespace rhai
