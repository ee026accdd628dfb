#pragma once
// The length of the audio file a sheet's FILE line names, read from the file's first bytes:
// found where the FILE line says, relative to the sheet's folder, or by its last part there, or
// with the extension of another kind of file (audio_candidate). Only a regular file is read,
// only read, and only a few kilobytes of it.

#include <cstdint>

#include "textio/short_line.h"

// The file's length in CD frames; false when it is not known (no such file, not a regular file,
// a header that does not say, a rate other than 44,100 Hz, a failed read). A failure here is no
// failure of the run: the tracks in that file only take no part in the check of lengths.
bool audio_file_frames(const char* sheet_name, const ShortLine& file_line, uint64_t* frames);
