// Reading a whole file from outside with a size budget per kind of file.
//
// Every reader of content and settings goes through here, so no file can make
// the game read (or allocate) more than its kind could ever need, and nothing
// that is not a regular file (a device, a FIFO, a socket) is opened at all: a
// link to /dev/zero would otherwise be read until memory runs out, and a FIFO
// would block the start-up for good. The budgets sit far above our largest
// shipped file of each kind (docs/reliability.md lists them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

enum class FileKind { Scene, Template, Clip, Model, Sound, Texture, Script, Settings, Font, Recording };

// What a file of `kind` is called in messages ("model file", "sound file").
const char* FileKindName(FileKind kind);
// The most bytes a file of `kind` may hold.
uint64_t FileBudget(FileKind kind);
// "4 MiB" / "256 KiB": a budget as messages show it.
std::string BudgetText(uint64_t bytes);

// "" when `path` names a regular file (after links) of at most the budget of
// `kind`, else why not: "<path>: is a character device, not a file",
// "<path>: 9000000 bytes, more than the 4 MiB a scene file may hold",
// "<path>: cannot read file (it does not exist)". Opens nothing.
[[nodiscard]] std::string CheckFileToRead(const std::string& path, FileKind kind);

// Reads the whole file at `path` into `out` after the checks above, never
// reading more than the budget even if the file grows meanwhile. On an error
// `out` is left empty and the text says why, starting with the path.
[[nodiscard]] std::string ReadBudgeted(const std::string& path, FileKind kind, std::string& out);
[[nodiscard]] std::string ReadBudgeted(const std::string& path, FileKind kind, std::vector<uint8_t>& out);

// Pictures (texture files and the pictures inside models) are weighed by the
// size their header claims before a pixel is decoded: at most kPictureSide
// pixels a side and kPicturePixels in all (16 MiB of RGBA).
constexpr int kPictureSide = 4096;
constexpr int64_t kPicturePixels = 2048 * 2048;
// "" or "a picture of 9000x9000 pixels, more than the 4096 a side and
// 4194304 in all a texture may have".
[[nodiscard]] std::string CheckPictureSize(int width, int height);

// The most bytes of samples one sound may decode to (about six minutes of
// 16-bit stereo at 44.1 kHz): a small compressed file may claim hours.
constexpr uint64_t kDecodedSoundBudget = 64ull * 1024 * 1024;

// "a folder", "a character device", "a FIFO", ... for a st_mode that is not a
// regular file; "" for a regular file.
std::string NotAFileKind(unsigned mode);

}  // namespace eng
