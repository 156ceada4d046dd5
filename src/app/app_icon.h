#pragma once
// The program's icon, drawn at start (a strip of film with a frame on it).
#include <QIcon>

QIcon AppIcon();
