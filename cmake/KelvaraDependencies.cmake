# Every external library the program links, as imported targets.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets PrintSupport Multimedia Concurrent)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libavutil libswscale libswresample libavdevice)
pkg_check_modules(MAGICKXX REQUIRED IMPORTED_TARGET Magick++)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(DVDNAV REQUIRED IMPORTED_TARGET dvdnav dvdread)
# giflib: the tests read GIF files back with it, independently of our reader.
find_package(GIF REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)
find_package(Threads REQUIRED)
