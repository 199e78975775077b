#pragma once
/// TProgressBar: a horizontal progress bar with a range and a position, the common
/// controls' own.

#include "Controls.h"

class TProgressBar : public TControl {
public:
    /// A bar over `min`..`max`, at `min`.
    TProgressBar(TForm* parent, int left, int top, int width, int height, int min, int max);
    int Min() const;
    int Max() const;
    int Position() const;
    /// Position: clamped to Min..Max, as the control does.
    void SetPosition(int position);
};
