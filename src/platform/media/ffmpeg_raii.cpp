// Keeps the media library non-empty until the media engine lands; the RAII
// types themselves are header-only.
#include "platform/media/ffmpeg_raii.h"
