#pragma once

// What the app does before its window loads. The entry point and the start-up benchmark both
// call it, so that the benchmark measures the app's own start.
namespace app_start {

// Starts decoding the first pages' pictures and registering the icon fonts on other cores (they
// load while the window and its QML do), names the application, and chooses the controls' style
// and the text rendering. Needs the QGuiApplication.
void prepare();

}  // namespace app_start
