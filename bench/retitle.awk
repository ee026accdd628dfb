# A retitler in awk, which bench/compare times beside the tool and checks byte for byte against
# it on the sheet bench/make_sheet.awk writes. It is not the tool's rules, only as much of them
# as such sheets need, and gives the tool's output on those alone: lines under 256 bytes that
# end in CR LF, one TITLE line a track, and a track list whose every line is a row. Lines up to
# the first whose first non-blank byte is F are copied; after it, each line whose first non-blank
# bytes are TI takes the next line of the track list, and its title (the text after its first tab
# up to the next one, or the whole line when it has no tab) after its first double quote; an
# empty title leaves the line as it was. Run with LC_ALL=C, so that awk works on bytes.
# What it leaves out: reading both inputs through before anything is written, and so the fit
# check (a list with more or fewer rows than the sheet has tracks is used as it is); the TITLE
# line the tool puts in for a track that has none; every shape of track list but numbered lines
# with tabs and nothing else, and plain lists of one title a line without tabs or blank lines
# (freedb records, lists without tabs but numbered, one field a line, headings or blank lines
# between rows, a length before the title); a track's second TITLE line (here it takes a
# row too), FILE lines between tracks, compilations' PERFORMER lines, letters in lower case,
# double quotes in titles, byte order marks, Ctrl-Z and long lines; the backup, the permissions
# and the messages (it writes a new file beside the old one).
# Usage: awk -v list=freedb.txt -v out=NEW -f retitle.awk OLD
BEGIN { RS = "\n"; ORS = "\r\n"; in_tracks = 0 }
{
  sub(/\r$/, "")
  line = $0
  if (!in_tracks) {
    print line > out
    if (line ~ /^ *F/) in_tracks = 1
    next
  }
  if (line ~ /^ *TI/) {
    track = ""
    getline track < list
    first_tab = index(track, "\t")
    rest = substr(track, first_tab + 1)
    second_tab = index(rest, "\t")
    title = second_tab > 0 ? substr(rest, 1, second_tab - 1) : rest
    quote = index(line, "\"")
    if (quote > 0 && title != "") line = substr(line, 1, quote) title "\""
  }
  print line > out
}
