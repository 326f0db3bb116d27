#include "EventDispatch.h"

#include "Error.h"
#include "TApplication.h"

#include <cstdio>
#include <exception>
#include <new>

namespace {

// An error whose text is made without allocating: out of memory, even the
// text of an Exception may not be had.
class FixedError : public std::exception {
public:
    explicit FixedError(const char* text) noexcept : text_(text) {}
    [[nodiscard]] const char* what() const noexcept override { return text_; }

private:
    const char* text_;
};

void show(const std::exception& error) noexcept
{
    try {
        if (Application != nullptr) {
            Application->ShowException(error);
            return;
        }
    } catch (...) {
        // The error box itself failed (no memory left for it): say it where we can.
    }
    // The box's own text, with no allocation: memory may be what ran out.
    const auto* known = dynamic_cast<const Error*>(&error);
    std::fprintf(stderr, "%s\n", known != nullptr ? known->Message().c_str() : error.what());
}

} // namespace

void DispatchEvent(const std::function<void()>& handler) noexcept
{
    try {
        handler();
    } catch (const std::bad_alloc&) {
        static const FixedError outOfMemory("Out of memory");
        show(outOfMemory);
    } catch (const std::exception& error) {
        show(error);
    } catch (...) {
        static const FixedError unknown("Unknown error");
        show(unknown);
    }
}
