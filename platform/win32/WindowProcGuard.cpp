#include "WindowProcGuard.h"

#include "EventDispatch.h"

#include <exception>

void ReportCaughtError(std::exception_ptr error) noexcept
{
    // DispatchEvent shows what the rethrow raises, as for any handler.
    DispatchEvent([&error] { std::rethrow_exception(error); });
}
