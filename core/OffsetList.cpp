/*
 * Packs offsets as variable-length distances and unpacks them from either end. Forward adds the
 * distances up from 0; Backward starts at the last offset and subtracts them.
 */
#include "OffsetList.h"

void OffsetList::Push(std::size_t offset)
{
    std::size_t delta = offset - last_; // the first: its distance from 0
    // The low seven bits go first, with the high bit set while more follow: 300 becomes AC 02.
    while (delta >= 0x80) {
        bytes_.push_back(std::uint8_t(0x80 | (delta & 0x7F)));
        delta >>= 7;
    }
    bytes_.push_back(std::uint8_t(delta));
    last_ = offset;
    ++count_;
}

bool OffsetList::Forward::Next(std::size_t& offset)
{
    const std::vector<std::uint8_t>& bytes = list_->bytes_;
    if (at_ == bytes.size())
        return false;
    std::size_t delta = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t byte = bytes[at_++];
        delta |= std::size_t(byte & 0x7F) << shift;
        if (byte < 0x80)
            break;
    }
    offset_ += delta;
    offset = offset_;
    return true;
}

bool OffsetList::Backward::Next(std::size_t& offset)
{
    if (at_ == 0)
        return false;
    // The distance's last byte has the high bit clear, the ones before it set.
    std::size_t start = at_ - 1;
    while (start > 0 && list_->bytes_[start - 1] >= 0x80)
        --start;
    std::size_t delta = 0;
    for (std::size_t i = at_; i-- > start;)
        delta = (delta << 7) | (list_->bytes_[i] & 0x7F);
    at_ = start;
    // Handed out before its distance is taken off, which leaves the preceding offset for the next
    // call.
    offset = offset_;
    offset_ -= delta;
    return true;
}
