#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Ascending offsets kept compactly: each as its distance from the one before,
// 7 bits a byte (LEB128), so that a dense list (a candidate every few bytes)
// takes about a byte an offset instead of eight. Read forward or backward.
class OffsetList {
public:
    // `offset` must be greater than the last one pushed (any, for the first).
    void Push(std::size_t offset);

    [[nodiscard]] std::size_t Size() const noexcept { return count_; }
    [[nodiscard]] bool Empty() const noexcept { return count_ == 0; }
    [[nodiscard]] std::size_t Last() const noexcept { return last_; }

    // From the first offset to the last.
    class Forward {
    public:
        explicit Forward(const OffsetList& list) : list_(&list) {}
        // The next offset into `offset`; false after the last.
        bool Next(std::size_t& offset);

    private:
        const OffsetList* list_;
        std::size_t at_ = 0, offset_ = 0;
    };

    // From the last offset to the first.
    class Backward {
    public:
        explicit Backward(const OffsetList& list)
            : list_(&list), at_(list.bytes_.size()), offset_(list.last_)
        {
        }
        bool Next(std::size_t& offset);

    private:
        const OffsetList* list_;
        std::size_t at_, offset_;
    };

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t count_ = 0, last_ = 0;
};
