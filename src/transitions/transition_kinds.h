#pragma once
// The transition kinds of the AVI slide show: numbers 0..159 and their names.
// The Options dialog, the AVI Creator and the transition engine share this table.
#include <QString>
#include <QStringList>

inline constexpr int TransitionKindCount = 160;

// The kind's name without its number, e.g. "Cross Fade"; empty outside 0..159.
QString TransitionKindName(int kind);

// The list entry shown to the user: number, " - ", name, e.g. "1 - Cross Fade".
QString TransitionKindListItem(int kind);

// All 160 list entries in kind order, "0 - None" first.
QStringList TransitionKindListItems();
