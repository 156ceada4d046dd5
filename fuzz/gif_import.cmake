# The GIF import glue over giflib: screen and frame checks, interlacing, delays.
kelvara_fuzz_target(gif_import LIBS kelvara_gif)
