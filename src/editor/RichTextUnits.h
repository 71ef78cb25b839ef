#pragma once
// Lengths of the description editor: its documents measure in pixels at 96 dpi (as the RTF
// adapter reads and writes them); the dialogs show centimetres and points.

namespace RichTextUnits {

inline constexpr double kPixelsPerInch = 96.0;

constexpr double cmToPixels(double cm) { return cm * kPixelsPerInch / 2.54; }
constexpr double pixelsToCm(double px) { return px * 2.54 / kPixelsPerInch; }
constexpr double ptToPixels(double pt) { return pt * kPixelsPerInch / 72.0; }
constexpr double pixelsToPt(double px) { return px * 72.0 / kPixelsPerInch; }

} // namespace RichTextUnits
