# The GIF import reader: block parser, LZW decoder, composition on the screen.
kelvara_fuzz_target(gif_import LIBS kelvara_gif)
