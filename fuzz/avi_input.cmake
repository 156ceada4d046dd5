# The AVI splitter's input: libavformat over a flaky memory stream, and the
# splitter itself on the same bytes. The splitter's two files come without the
# rest of the AVI library (windows, writer, composition).
kelvara_fuzz_target(avi_input LIBS kelvara_platform_media
                    SOURCES ${PROJECT_SOURCE_DIR}/src/avi/avi_split.cpp ${PROJECT_SOURCE_DIR}/src/avi/wav_sink_filter.cpp)
