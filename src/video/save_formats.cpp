/*
 * Returns the filter strings in a fixed order of 13 entries, numbered 1 to 13 by the dialog's
 * index, so a stored FilterIndex of 4 picks the PNG entry.
 */
#include "video/save_formats.h"

QStringList SaveFormatFilters()
{
    return {
        QStringLiteral("JPEG Bitmap (JPG) (*.jpg)"),
        QStringLiteral("TIFF Bitmap (TIF) (*.tif)"),
        QStringLiteral("PaintBrush (PCX) (*.pcx)"),
        QStringLiteral("Portable Network Graphics (PNG) (*.png)"),
        QStringLiteral("Windows Bitmap (BMP) (*.bmp)"),
        QStringLiteral("Adobe Photoshop (PSD) (*.psd)"),
        QStringLiteral("Targa Bitmap (TGA) (*.tga)"),
        QStringLiteral("Portable PixMap (PXM) (*.pxm)"),
        QStringLiteral("Portable PixMap (PPM) (*.ppm)"),
        QStringLiteral("Portable GreyMap (PGM) (*.pgm)"),
        QStringLiteral("Portable Bitmap (PBM) (*.pbm)"),
        QStringLiteral("JPEG2000 (JP2) (*.jp2)"),
        QStringLiteral("JPEG2000 Code Stream (J2K) (*.j2k)"),
    };
}
