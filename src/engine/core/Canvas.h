#pragma once
// The logical canvas everything is laid out on: drawing, pointer positions and the UI all speak
// in its pixels, and the device scales it to the window.
namespace eng {

constexpr int kCanvasWidth = 854;
constexpr int kCanvasHeight = 480;

}  // namespace eng
