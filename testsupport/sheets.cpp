#include "testsupport/sheets.h"

#include <cstdio>

std::string long_sheet(int tracks) {
  std::string bytes = "REM GENRE Test\r\nPERFORMER \"Band\"\r\nTITLE \"Album\"\r\n";
  bytes += "FILE \"album.wav\" WAVE\r\n";
  for (int i = 1; i <= tracks; ++i) {
    std::string n = std::to_string(i);
    bytes += "  TRACK " + n + " AUDIO\r\n    TITLE \"Old title number " + n +
             "\"\r\n    PERFORMER \"Band\"\r\n    INDEX 01 0" + n + ":00:00\r\n";
  }
  return bytes;
}

std::string long_track_list(int tracks) {
  std::string bytes;
  for (int i = 1; i <= tracks; ++i) {
    std::string n = std::to_string(i);
    // Each track of long_sheet is a minute long.
    bytes += n + ".\tThe new title of track " + n + "\t1:00\r\n";
  }
  return bytes;
}

BenchmarkSheet benchmark_sheet(int tracks) {
  BenchmarkSheet sheet;
  sheet.cue =
      "REM GENRE Jazz\r\nREM DATE 1959\r\nPERFORMER \"The Example Quartet\"\r\n"
      "TITLE \"Blue Afternoon\"\r\nFILE \"The Example Quartet - Blue Afternoon.flac\" WAVE\r\n";
  char line[128];
  for (int i = 1; i <= tracks; ++i) {
    int seconds = i * 187;
    std::snprintf(line, sizeof line, "  TRACK %02d AUDIO\r\n    TITLE \"Track %02d\"\r\n", i, i);
    sheet.cue += line;
    sheet.cue += "    PERFORMER \"The Example Quartet and Friends\"\r\n";
    std::snprintf(line, sizeof line, "    INDEX 01 %02d:%02d:%02d\r\n", seconds / 60 % 100,
                  seconds % 60, i % 75);
    sheet.cue += line;
    // Positions 1 to 99, then 1 again: a position has at most 3 digits.
    // Each track is 187 seconds long, give or take a frame, as the sheet's times say.
    std::snprintf(line, sizeof line, "%d.\tSong %d\t3:07\n", (i - 1) % 99 + 1, i);
    sheet.track_list += line;
  }
  return sheet;
}
