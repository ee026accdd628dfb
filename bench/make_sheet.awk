# Writes a cue sheet of `tracks` tracks (CR LF ends) to `sheet`, and the matching freedb track
# list (one line per track, LF ends) to `list`. A track is four lines (TRACK, TITLE, PERFORMER,
# INDEX: about 120 bytes), or three without the PERFORMER line with `-v performers=0` (about 65
# bytes). The list is numbered: a row starts with a position of at most 3 digits, so the list
# reads as 99-track discs one after another, its positions running 1 to 99, then again from 1;
# with `-v plain=1` it is a plain list, one title a line. Every line is a row, and the list has
# exactly as many rows as the sheet has tracks.
# Usage: awk -v tracks=N -v sheet=FILE -v list=FILE [-v performers=0] [-v plain=1] -f make_sheet.awk
BEGIN {
  printf "REM GENRE Jazz\r\nREM DATE 1959\r\nPERFORMER \"The Example Quartet\"\r\n" > sheet
  printf "TITLE \"Blue Afternoon\"\r\nFILE \"The Example Quartet - Blue Afternoon.flac\" WAVE\r\n" > sheet
  for (i = 1; i <= tracks; i++) {
    seconds = i * 187
    printf "  TRACK %02d AUDIO\r\n    TITLE \"Track %02d\"\r\n", i, i > sheet
    if (performers != "0") printf "    PERFORMER \"The Example Quartet and Friends\"\r\n" > sheet
    printf "    INDEX 01 %02d:%02d:%02d\r\n", int(seconds / 60) % 100, seconds % 60, i % 75 > sheet
    if (plain) printf "Song %d\n", i > list
    else printf "%d.\tSong %d\t3:07\n", (i - 1) % 99 + 1, i > list  # each track is 187 s long
  }
}
