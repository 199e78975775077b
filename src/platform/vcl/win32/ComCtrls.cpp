/*
 * The common control holds the range and position itself. Every getter asks it by message, and
 * nothing is cached in the object.
 */
#include "ComCtrls.h"

#include <algorithm>
#include <commctrl.h>

TProgressBar::TProgressBar(TForm* parent, int left, int top, int width, int height, int min, int max)
    : TControl(parent, PROGRESS_CLASSW, 0, left, top, width, height)
{
    // PBM_SETRANGE32 carries full ints, so limits beyond 16 bits are kept.
    SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(min), static_cast<LPARAM>(max));
    SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(min), 0);
}

// PBM_GETRANGE returns the low limit for TRUE and the high limit for FALSE.
int TProgressBar::Min() const { return static_cast<int>(SendMessageW(Handle(), PBM_GETRANGE, TRUE, 0)); }
int TProgressBar::Max() const { return static_cast<int>(SendMessageW(Handle(), PBM_GETRANGE, FALSE, 0)); }
int TProgressBar::Position() const { return static_cast<int>(SendMessageW(Handle(), PBM_GETPOS, 0, 0)); }

void TProgressBar::SetPosition(int position)
{
    // With a range of 0..100, SetPosition(150) sends 100.
    SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(std::clamp(position, Min(), Max())), 0);
}
