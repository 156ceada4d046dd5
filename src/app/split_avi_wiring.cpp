/*
 * Each use builds a fresh modal splitter parented to the main window; it is destroyed when exec
 * returns.
 */
#include "app/split_avi_wiring.h"

#include "app/main_window.h"
#include "avi/split_form.h"

void InstallAviSplitter(TForm1& form)
{
    form.installCommand(TForm1::Command::SplitAvi, [&form] {
        TSplitForm splitter(form.dialogs(), &form);
        splitter.exec();
    });
}
