#pragma once
/// How a form is laid out, the same on every system: caption, position, client size and
/// border, in the layout's pixels (96 per inch).

#include <string>

/// Border styles of a form.
enum TFormBorderStyle { bsSingle, bsDialog };

/// How a form is laid out: caption, position, client size, border and font.
struct TFormLayout {
    std::string caption;
    int left;
    int top;
    int clientWidth;
    int clientHeight;
    TFormBorderStyle border;
    bool minimizeBox;
};
