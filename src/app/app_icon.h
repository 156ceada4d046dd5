#pragma once
// The program's icon, drawn at start (a strip of film with a frame on it).
// src/app/desktop/kelvara.svg is the same drawing for the desktop's menus.
#include <QIcon>
#include <QImage>

// The drawing at size x size pixels, transparent around the strip.
QImage AppIconImage(int size);

QIcon AppIcon();
