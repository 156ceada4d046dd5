#pragma once
// Seek bars move straight to where the groove is clicked, as media players'
// bars do, instead of by one page step towards the click.
class QSlider;

// The slider keeps ownership of the style it is given.
void SetClickJumps(QSlider* slider);
