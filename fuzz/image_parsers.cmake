# The picture parsers of our own: the work folder's bitmap reader and the
# JPEG 2000 resolution boxes.
kelvara_fuzz_target(image_parsers LIBS kelvara_platform_image)
