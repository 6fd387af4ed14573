/*
 * Writes an OBitmap as a PNG through a cairo RGB24 surface. Each 3-byte source pixel, stored blue
 * first, is packed into cairo's 32-bit word with red in bits 16-23. Rows are read from the
 * bottom-row pointer upward, so the PNG comes out top row first.
 */
#include "tools/pngwrite.h"

#include <cairo.h>

#include <cstddef>
#include <cstdint>

#include "engine/obitmap.h"

bool tools::WritePng(const OBitmap& picture, const std::string& path) {
  const plat::PixelView v = picture.View();
  if (!v.bottomRow) return false;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, v.width, v.height);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < v.height; ++y) {
    // Output row y reads the source row height-1-y strides past bottomRow; for height 3, row 0 is
    // two strides past bottomRow and row 2 is bottomRow itself.
    const std::uint8_t* p = v.bottomRow + static_cast<std::size_t>(v.height - 1 - y) * v.stride;
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < v.width; ++x, p += 3) row[x] = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
  }
  // Marking the surface dirty after writing its data directly makes cairo take the new pixels into
  // account before it encodes them.
  cairo_surface_mark_dirty(s);
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}
