// SPDX-License-Identifier: MIT
// Test support: plays an animated GIF as a viewer shows it, frame by frame.
#pragma once
#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace programs {

// A GIF decoded and played: each frame as it shows on the screen, with its
// delay in hundredths of a second.
struct Played {
  unsigned width = 0, height = 0;
  std::vector<std::vector<uint8_t>> frames;  // RGB, 3 bytes a pixel
  std::vector<int> delays;
  std::vector<int> areas;  // each frame's rectangle, in pixels
  std::string comment;
  bool first_whole = false;      // the first frame covers the screen
  bool kept_between = true;      // every frame leaves the one before in place
  bool within_screen = true;     // every frame's rectangle lies on the screen
};

inline bool play_gif(const std::string& path, Played& out) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return false;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return false;
  }
  out.width = unsigned(gif->SWidth);
  out.height = unsigned(gif->SHeight);
  std::vector<uint8_t> screen(std::size_t(out.width) * out.height * 3, 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e)
      if (image.ExtensionBlocks[e].Function == COMMENT_EXT_FUNC_CODE)
        out.comment.append(reinterpret_cast<const char*>(image.ExtensionBlocks[e].Bytes),
                           std::size_t(image.ExtensionBlocks[e].ByteCount));
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &control);
    if (control.DisposalMode != DISPOSE_DO_NOT && control.DisposalMode != DISPOSAL_UNSPECIFIED)
      out.kept_between = false;
    const GifImageDesc& d = image.ImageDesc;
    if (i == 0) out.first_whole = d.Left == 0 && d.Top == 0 && d.Width == gif->SWidth && d.Height == gif->SHeight;
    if (d.Left < 0 || d.Top < 0 || d.Left + d.Width > gif->SWidth || d.Top + d.Height > gif->SHeight) {
      out.within_screen = false;
      continue;
    }
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const int c = image.RasterBits[y * d.Width + x];
        if (c == control.TransparentColor || !map || c >= map->ColorCount) continue;
        uint8_t* p = &screen[(std::size_t(d.Top + y) * out.width + std::size_t(d.Left + x)) * 3];
        p[0] = map->Colors[c].Red, p[1] = map->Colors[c].Green, p[2] = map->Colors[c].Blue;
      }
    out.frames.push_back(screen);
    out.areas.push_back(d.Width * d.Height);
    out.delays.push_back(control.DelayTime);
  }
  // A comment before the first image is kept with the file's trailing blocks.
  for (int e = 0; e < gif->ExtensionBlockCount; ++e)
    if (gif->ExtensionBlocks[e].Function == COMMENT_EXT_FUNC_CODE)
      out.comment.append(reinterpret_cast<const char*>(gif->ExtensionBlocks[e].Bytes),
                         std::size_t(gif->ExtensionBlocks[e].ByteCount));
  DGifCloseFile(gif, &error);
  return true;
}

}  // namespace programs
