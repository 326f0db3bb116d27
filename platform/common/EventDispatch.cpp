#include "EventDispatch.h"

#include "Exception.h"
#include "TApplication.h"

#include <cstdio>
#include <exception>
#include <new>

namespace {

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
    std::fprintf(stderr, "%s\n", error.what());
}

} // namespace

void DispatchEvent(const std::function<void()>& handler) noexcept
{
    try {
        handler();
    } catch (const std::bad_alloc&) {
        show(Exception("Out of memory"));
    } catch (const std::exception& error) {
        show(error);
    } catch (...) {
        show(Exception("Unknown error"));
    }
}
