// The per-monitor queries came with Windows 10 (1607 and 1703): they are looked
// up at run time, so that the program also starts where they are missing.
#include "Dpi.h"

#include "Win32Handles.h"

namespace {

template <class Function>
Function userFunction(const char* name) noexcept
{
    // Takes no reference on the module, so there is nothing to free.
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr)
        return nullptr;
    // A missing export comes out as null, which each caller tests before calling. The step through
    // a plain function pointer avoids a compiler warning about casting between unlike function
    // types.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

unsigned screenDpi() noexcept
{
    const ScreenDC screen;
    const int dpi = screen.get() != nullptr ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
    return dpi > 0 ? unsigned(dpi) : DesignDpi;
}

} // namespace

int ScaleForDpi(int pixels, unsigned dpi)
{
    // 13 pixels at 144 dpi are 19.5, which MulDiv rounds to 20.
    return MulDiv(pixels, int(dpi), int(DesignDpi));
}

void DeclareDpiAwareness() noexcept
{
    using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    if (const auto set = userFunction<SetContext>("SetProcessDpiAwarenessContext")) {
        // A system that knows only v1 refuses the v2 context, so v1 is tried next.
        if (set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) || set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE))
            return;
        if (GetLastError() == ERROR_ACCESS_DENIED)
            return; // already declared, by the manifest
    }
    using SetAware = BOOL(WINAPI*)();
    if (const auto set = userFunction<SetAware>("SetProcessDPIAware"))
        set();
}

unsigned DpiOfWindow(HWND window) noexcept
{
    using GetForWindow = UINT(WINAPI*)(HWND);
    // Looked up once, at the first call, and kept, null included.
    static const auto getForWindow = userFunction<GetForWindow>("GetDpiForWindow");
    if (getForWindow != nullptr && window != nullptr) {
        // 0 means the handle is not a valid window: the screen's dpi is used then.
        const UINT dpi = getForWindow(window);
        if (dpi > 0)
            return dpi;
    }
    return screenDpi();
}

bool MessageFontAtDpi(unsigned dpi, LOGFONTW& font) noexcept
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    using ParametersForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    static const auto forDpi = userFunction<ParametersForDpi>("SystemParametersInfoForDpi");
    // These metrics come already scaled to `dpi`, so the font is taken as it is.
    if (forDpi != nullptr && forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
        font = metrics.lfMessageFont;
        return true;
    }
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return false;
    font = metrics.lfMessageFont;
    // The sign is kept: a height of -12 on a 96 dpi screen becomes -18 at 144.
    font.lfHeight = MulDiv(font.lfHeight, int(dpi), int(screenDpi())); // given at the screen's dpi
    return true;
}
