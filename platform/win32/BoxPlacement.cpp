/*
 * Measures text and positions boxes in screen coordinates. Placing reads the box's current outer
 * size, so a box must have its final size before it is placed.
 */
#include "BoxPlacement.h"

#include "Win32Handles.h"

#include <algorithm>

SIZE TextSize(HFONT font, const std::wstring& text, int width)
{
    RECT needed{0, 0, width, 0};
    const ScreenDC screen;
    const SelectedFont selected(screen.get(), font);
    // At width 0 nothing wraps and DT_CALCRECT widens the rectangle to the longest line; nothing
    // is drawn.
    const UINT wrap = width > 0 ? DT_WORDBREAK | DT_EDITCONTROL : 0;
    DrawTextW(screen.get(), text.c_str(), int(text.size()), &needed, DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | wrap);
    return {needed.right - needed.left, needed.bottom - needed.top};
}

RECT WorkAreaOf(HWND window)
{
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

POINT CentreOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

void PlaceWithin(HWND box, const RECT& work, const POINT* centre)
{
    RECT outer{};
    GetWindowRect(box, &outer);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    int left = centre != nullptr ? centre->x - width / 2 : outer.left;
    int top = centre != nullptr ? centre->y - height / 2 : outer.top;
    // The max is applied last, so the left edge wins: a box 900 wide in a work area from 0 to 800
    // gets -100 from the min, then 0.
    left = std::max(int(work.left), std::min(left, int(work.right) - width));
    top = std::max(int(work.top), std::min(top, int(work.bottom) - height));
    SetWindowPos(box, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
