#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

// A list that grows a chunk at a time and never moves what it holds: adding
// to it costs at most one allocation of a chunk (a vector copies everything
// it holds when it grows, and holds the old and the new copy meanwhile), and
// it holds at most a chunk and a spare one more than its elements. For the
// plain values of a recording that grows for minutes inside a frame.
template <typename T, std::size_t ChunkSize>
class ChunkedList {
    static_assert(std::is_trivially_copyable_v<T>);
    static_assert(ChunkSize > 0 && (ChunkSize & (ChunkSize - 1)) == 0, "a power of two");

public:
    // Walks the elements in order, a chunk at a time.
    class const_iterator {
    public:
        const_iterator(const std::unique_ptr<T[]>* chunk, std::size_t offset)
            : chunk_(chunk), offset_(offset) {}
        const T& operator*() const { return (*chunk_)[offset_]; }
        const T* operator->() const { return &(*chunk_)[offset_]; }
        const_iterator& operator++() {
            if (++offset_ == ChunkSize) {
                ++chunk_;
                offset_ = 0;
            }
            return *this;
        }
        bool operator==(const const_iterator& other) const {
            return chunk_ == other.chunk_ && offset_ == other.offset_;
        }
        bool operator!=(const const_iterator& other) const { return !(*this == other); }

    private:
        const std::unique_ptr<T[]>* chunk_;
        std::size_t offset_;
    };

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The elements it has room for without another allocation.
    std::size_t capacity() const { return chunks_.size() * ChunkSize; }

    T& operator[](std::size_t at) { return chunks_[at / ChunkSize][at % ChunkSize]; }
    const T& operator[](std::size_t at) const { return chunks_[at / ChunkSize][at % ChunkSize]; }
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }
    const T& front() const { return (*this)[0]; }
    const_iterator begin() const { return {chunks_.data(), 0}; }
    const_iterator end() const { return {chunks_.data() + size_ / ChunkSize, size_ % ChunkSize}; }

    // Throws std::bad_alloc, and then the list is as it was.
    void push_back(const T& value) {
        if (size_ == capacity()) {
            std::unique_ptr<T[]> chunk = std::make_unique_for_overwrite<T[]>(ChunkSize);
            chunks_.push_back(std::move(chunk));
        }
        (*this)[size_] = value;
        ++size_;
    }

    // Keeps the first `size` elements (no more than it holds). Chunks beyond
    // the one the next element goes to and a spare are given back, so that
    // a list cut short holds no more than it needs, and one cut and grown
    // again across a chunk's end allocates nothing.
    void shrink(std::size_t size) {
        if (size >= size_) {
            return;
        }
        size_ = size;
        std::size_t keep = size_ / ChunkSize + 2;
        if (chunks_.size() > keep) {
            chunks_.resize(keep);
        }
    }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::size_t size_ = 0;
};
