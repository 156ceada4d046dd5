# DVD folders: libdvdread's IFO parsing, then the DVD window's source (the
# navigator, the program-stream demuxer, decoding, menus and the overlay).
kelvara_fuzz_target(dvd_navigation LIBS kelvara_platform_media_dvd)
