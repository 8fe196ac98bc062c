#pragma once

#include <cstdint>

#include <QImage>
#include <QWidget>

#include "doc/quorvel_doc.h"

namespace quorvel::testing {

inline void SetWord(CQuorvelDoc& doc, int x, int y, std::uint16_t grb) {
    const std::size_t offset = PictureWordOffset(x, y);
    doc.m_vram[offset] = static_cast<std::uint8_t>(grb & 0xFF);
    doc.m_vram[offset + 1] = static_cast<std::uint8_t>(grb >> 8);
}

// The screen colour of a GRB word, as any 5-6-5 pixel is shown.
inline QRgb ScreenColor(std::uint16_t grb) {
    QImage one(1, 1, QImage::Format_RGB16);
    *reinterpret_cast<std::uint16_t*>(one.bits()) = GrbTo565(grb);
    return one.pixel(0, 0);
}

// What a widget shows, as the screen would.
inline QImage Paint(QWidget& widget) { return widget.grab().toImage(); }

}  // namespace quorvel::testing
