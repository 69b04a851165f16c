#pragma once
// How big the UI's units are on the glass. The 854×480 canvas is scaled to fit the window
// (letterboxed), so one UI unit covers window pixels ÷ canvas size, and the display's pixels per
// inch turn that into millimetres. Touch buttons use it to stay finger-sized on a small phone and
// not grow huge on a tablet.
#include <cstdint>

namespace eng {

// Millimetres per UI unit for a window of `width`×`height` pixels on a display of
// `pixelsPerInch`; 0 when any of them is unknown (0 or less).
float MillimetresPerUiUnit(float pixelsPerInch, int width, int height);

// The value for the game's window, or 0 when the game runs without a touch screen, headless, or
// on a display that reports no DPI (then sizes stay as the level data gives them).
float UiMillimetres();
void SetUiMillimetres(float millimetresPerUnit);
// Reads SDL's DPI and pixel size of the window `windowId`; 0 when SDL cannot tell.
float MeasureUiMillimetres(std::uint32_t windowId);

}  // namespace eng
